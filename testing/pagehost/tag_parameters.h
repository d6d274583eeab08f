#pragma once
// The parameters of a page's object tag, as a browser hands them to the
// control: a property bag in which every value is text.

#include <windows.h>
#include <ocidl.h>

#include <map>
#include <string>

class TagParameters : public IPropertyBag {
public:
    void Add(const std::wstring& name, const std::wstring& value) { m_values[name] = value; }

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    // The value as text, converted to the type the control asks for.
    STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog* errorLog) override;
    STDMETHODIMP Write(LPCOLESTR name, VARIANT* value) override;

private:
    std::map<std::wstring, std::wstring> m_values;
};
