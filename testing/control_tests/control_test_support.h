#pragma once
// What the tests of both ActiveX controls share: the built module's path as
// Windows sees it, IDispatch calls with script-style arguments, and an
// object tag's parameters.

#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <ocidl.h>
#include <oleauto.h>
#include <shlobj.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A path of the build folder as Windows sees it (through drive Z:).
inline std::wstring WindowsPath(const std::string& unixPath) {
    std::wstring path = L"Z:";
    for (char c : unixPath)
        path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return path;
}

// The user's settings folder, as the controls' LoadSettings makes it.
inline std::filesystem::path SettingsFolder() {
    wchar_t appData[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
    return std::filesystem::path(appData) / L"VeltSurveillance";
}

// One call through IDispatch::Invoke with the arguments in call order.
inline HRESULT Call(IDispatch* control, DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* result = nullptr) {
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &put;
        params.cNamedArgs = 1;
    }
    UINT argError = 0;
    return control->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, &argError);
}

inline VARIANT Long(long value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

inline VARIANT Double(double value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = value;
    return v;
}

inline VARIANT UShort(unsigned short value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_UI2;
    v.uiVal = value;
    return v;
}

// The caller frees it with VariantClear (or leaves it to the call).
inline VARIANT Text(const wchar_t* value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(value);
    return v;
}

// The Cookie property (DISPID cookieId) of a new control starts empty, and
// a page's text put into it reads back whole and marks the control modified.
inline void ExpectCookieRoundTrip(IDispatch* control, DISPID cookieId) {
    IPersistStreamInit* persist = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)), S_OK);
    ASSERT_EQ(persist->InitNew(), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);

    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(Call(control, cookieId, DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_BSTR);
    EXPECT_STREQ(result.bstrVal, L"");
    VariantClear(&result);

    VARIANT cookie = Text(L"id=7f3a; lang=en");
    ASSERT_EQ(Call(control, cookieId, DISPATCH_PROPERTYPUT, {cookie}), S_OK);
    VariantClear(&cookie);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    ASSERT_EQ(Call(control, cookieId, DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_STREQ(result.bstrVal, L"id=7f3a; lang=en");
    VariantClear(&result);

    // A BSTR carries its length: a NUL inside the page's text is kept, and
    // the whole text reads back.
    const std::wstring withNul(L"id=7f3a\0; lang=en", 17);
    VARIANT whole;
    VariantInit(&whole);
    whole.vt = VT_BSTR;
    whole.bstrVal = SysAllocStringLen(withNul.data(), static_cast<UINT>(withNul.size()));
    ASSERT_EQ(Call(control, cookieId, DISPATCH_PROPERTYPUT, {whole}), S_OK);
    VariantClear(&whole);
    ASSERT_EQ(Call(control, cookieId, DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(std::wstring(result.bstrVal, SysStringLen(result.bstrVal)), withNul);
    VariantClear(&result);
    persist->Release();
}

// The point a container finds when it walks the control's connection points
// for the default events interface: the control's only one. Null, with a
// failure, when it is not found that way.
inline IConnectionPoint* EnumeratedEventsPoint(IUnknown* control) {
    IProvideClassInfo2* classInfo = nullptr;
    GUID events{};
    if (control->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&classInfo)) != S_OK)
        return nullptr;
    EXPECT_EQ(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events), S_OK);
    classInfo->Release();
    IConnectionPointContainer* container = nullptr;
    if (control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)) != S_OK)
        return nullptr;
    IEnumConnectionPoints* points = nullptr;
    HRESULT hr = container->EnumConnectionPoints(&points);
    container->Release();
    EXPECT_EQ(hr, S_OK);
    if (hr != S_OK)
        return nullptr;
    IConnectionPoint* found[2] = {};
    ULONG fetched = 0;
    EXPECT_EQ(points->Next(2, found, &fetched), S_FALSE);
    points->Release();
    EXPECT_EQ(fetched, 1u);
    for (ULONG i = 1; i < fetched; ++i)
        found[i]->Release();
    if (fetched == 0)
        return nullptr;
    IID iid{};
    EXPECT_EQ(found[0]->GetConnectionInterface(&iid), S_OK);
    EXPECT_TRUE(IsEqualIID(iid, events));
    return found[0];
}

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
