#pragma once
// The page's script: a JScript engine (Wine's jscript.dll through
// IActiveScript) with the control as the named item "ctrl", as a browser
// runs a page's script block. The control's events call the page's
// functions named "ctrl_" and the event's name (ctrl_SearchEvent, ...).
// Script errors are printed and counted.

#include <windows.h>
#include <activscp.h>

#include <string>

class PageScript : public IActiveScriptSite, public IDispatch {
public:
    // control: the embedded control's IUnknown.
    explicit PageScript(IUnknown* control);
    ~PageScript();

    // Loads the engine, parses and runs text, and connects the events.
    HRESULT Run(const std::wstring& text);
    // Calls the page's global function of that name without arguments, as a
    // browser's timer does; false when the page has no such function.
    bool CallFunction(const std::wstring& name);
    // Disconnects the events and closes the engine.
    void Close();
    int ErrorCount() const { return m_errors; }

    // IUnknown (not counted: the object lives on the host's stack).
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    // IActiveScriptSite
    STDMETHODIMP GetLCID(LCID* lcid) override;
    STDMETHODIMP GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** typeInfo) override;
    STDMETHODIMP GetDocVersionString(BSTR* version) override;
    STDMETHODIMP OnScriptTerminate(const VARIANT* result, const EXCEPINFO* exception) override;
    STDMETHODIMP OnStateChange(SCRIPTSTATE state) override;
    STDMETHODIMP OnScriptError(IActiveScriptError* error) override;
    STDMETHODIMP OnEnterScript() override;
    STDMETHODIMP OnLeaveScript() override;

    // IDispatch: the sink of the control's events.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** typeInfo) override;
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argError) override;

private:
    void ConnectEvents();
    // The event's name from the control's event interface.
    std::wstring EventName(DISPID id);

    IUnknown* m_control;
    IActiveScript* m_engine = nullptr;
    ITypeInfo* m_eventInfo = nullptr;
    IConnectionPoint* m_eventPoint = nullptr;
    DWORD m_eventCookie = 0;
    int m_errors = 0;
};
