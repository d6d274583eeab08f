#pragma once
// Persistence as hosts drive a control: a page's object tag through a
// property bag, and a container's stream.

#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <ocidl.h>
#include <oleauto.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

// How far into the stream a save has written: its position.
inline ULONGLONG StreamPosition(IStream* stream) {
    LARGE_INTEGER none{};
    ULARGE_INTEGER position{};
    stream->Seek(none, STREAM_SEEK_CUR, &position);
    return position.QuadPart;
}

inline void Rewind(IStream* stream) {
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
}

// Keeps the first `bytes` of the stream and rewinds it: a saved control cut
// short for the next load.
inline void CutAndRewind(IStream* stream, ULONGLONG bytes) {
    ULARGE_INTEGER size{};
    size.QuadPart = bytes;
    stream->SetSize(size);
    Rewind(stream);
}

// A page's object tag: every parameter is text.
class TagParameters : public IPropertyBag {
public:
    explicit TagParameters(std::map<std::wstring, std::wstring> values) : values_(std::move(values)) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPropertyBag)) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
        auto it = values_.find(name);
        if (it == values_.end())
            return E_INVALIDARG;
        VariantClear(value);
        value->vt = VT_BSTR;
        value->bstrVal = SysAllocString(it->second.c_str());
        return S_OK;
    }
    STDMETHODIMP Write(LPCOLESTR name, VARIANT* value) override {
        VARIANT text;
        VariantInit(&text);
        if (FAILED(VariantChangeType(&text, value, 0, VT_BSTR)))
            return E_FAIL;
        values_[name] = text.bstrVal;
        VariantClear(&text);
        return S_OK;
    }

    std::map<std::wstring, std::wstring> values_;
};

inline IPersistPropertyBag* PropertyBagOf(IDispatch* control) {
    IPersistPropertyBag* bag = nullptr;
    EXPECT_EQ(control->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&bag)), S_OK);
    return bag;
}

// The control loads a page's object tag with these parameters.
inline HRESULT LoadTag(IDispatch* control, std::map<std::wstring, std::wstring> parameters) {
    IPersistPropertyBag* bag = PropertyBagOf(control);
    if (!bag)
        return E_NOINTERFACE;
    TagParameters tag(std::move(parameters));
    const HRESULT hr = bag->Load(&tag, nullptr);
    bag->Release();
    return hr;
}

// What the control saves to a property bag.
inline std::map<std::wstring, std::wstring> SavedTag(IDispatch* control) {
    IPersistPropertyBag* bag = PropertyBagOf(control);
    if (!bag)
        return {};
    TagParameters saved({});
    EXPECT_EQ(bag->Save(&saved, TRUE, TRUE), S_OK);
    bag->Release();
    return saved.values_;
}

// `saved` saves itself to a container's stream, which writes `bytes` and
// leaves it unmodified; `loaded` loads the stream, and expectLoaded checks
// what it took from it. The stream cut to its first `cutBytes` is refused.
inline void ExpectStreamRoundTrip(IDispatch* saved, IDispatch* loaded, ULONGLONG bytes, ULONGLONG cutBytes,
                                  const std::function<void()>& expectLoaded) {
    IPersistStreamInit* save = nullptr;
    IPersistStreamInit* load = nullptr;
    ASSERT_EQ(saved->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&save)), S_OK);
    ASSERT_EQ(loaded->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&load)), S_OK);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    ASSERT_EQ(save->Save(stream, TRUE), S_OK);
    EXPECT_EQ(save->IsDirty(), S_FALSE);
    EXPECT_EQ(StreamPosition(stream), bytes);

    Rewind(stream);
    ASSERT_EQ(load->Load(stream), S_OK);
    expectLoaded();

    CutAndRewind(stream, cutBytes);
    EXPECT_EQ(load->Load(stream), STG_E_READFAULT);

    stream->Release();
    load->Release();
    save->Release();
}
