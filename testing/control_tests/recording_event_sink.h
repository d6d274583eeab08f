#pragma once
// A page's event handlers as a control's tests see them: the DISPIDs of the
// events in the order fired. Events carry no arguments.

#include <gtest/gtest.h>
#include <windows.h>
#include <oaidl.h>

#include <vector>

class RecordingEventSink : public IDispatch {
public:
    // events: the control's event interface, which its connection point may
    // ask the sink for.
    explicit RecordingEventSink(const IID& events = IID_IDispatch) : events_(events) {}
    virtual ~RecordingEventSink() = default;

    std::vector<DISPID> fired;

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, events_)) {
            *object = static_cast<IDispatch*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        EXPECT_EQ(params->cArgs, 0u);
        fired.push_back(id);
        OnFired();
        return S_OK;
    }

protected:
    // What a handler does beyond being recorded.
    virtual void OnFired() {}

private:
    IID events_;
};
