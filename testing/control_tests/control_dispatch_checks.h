#pragma once
// How a page's script and its container see a control's dispatch interface:
// the names it resolves, the type information behind them, the Cookie
// property both controls carry, and the connection point of its events.

#include "control_test_support.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>
#include <oleauto.h>

#include <string>
#include <vector>

// A name a script may use and the DISPID it stands for.
struct NamedMember {
    const wchar_t* name;
    DISPID id;
};

// Each name resolves to its DISPID, and `unknown` to none.
inline void ExpectNamesResolve(IDispatch* control, const std::vector<NamedMember>& names, const wchar_t* unknown) {
    for (const NamedMember& member : names) {
        SCOPED_TRACE(testing::Message() << member.name);
        LPOLESTR name = const_cast<LPOLESTR>(member.name);
        DISPID id = 0;
        EXPECT_EQ(control->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        EXPECT_EQ(id, member.id);
    }
    LPOLESTR name = const_cast<LPOLESTR>(unknown);
    DISPID id = 0;
    EXPECT_EQ(control->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);
}

// The type described is `guid`, of kind `kind`.
inline void ExpectTypeIs(ITypeInfo* info, const GUID& guid, TYPEKIND kind) {
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    EXPECT_TRUE(IsEqualGUID(attributes->guid, guid));
    EXPECT_EQ(attributes->typekind, kind);
    info->ReleaseTypeAttr(attributes);
}

// The control describes one type to a script: its dispatch interface.
inline void ExpectDispatchTypeInfo(IDispatch* control, const IID& dispatch) {
    UINT count = 0;
    EXPECT_EQ(control->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ITypeInfo* info = nullptr;
    ASSERT_EQ(control->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), S_OK);
    ExpectTypeIs(info, dispatch, TKIND_DISPATCH);
    info->Release();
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

// The class information names the control's coclass and its events
// interface, and the control's only connection point, found by name or by
// walking the points, is for those events (none for property changes).
inline void ExpectClassInfoAndEventsPoint(IDispatch* control, const CLSID& clsid, const IID& events) {
    IProvideClassInfo2* classInfo = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&classInfo)), S_OK);
    GUID source{};
    EXPECT_EQ(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
    EXPECT_TRUE(IsEqualGUID(source, events));
    ITypeInfo* coclass = nullptr;
    ASSERT_EQ(classInfo->GetClassInfo(&coclass), S_OK);
    ExpectTypeIs(coclass, clsid, TKIND_COCLASS);
    coclass->Release();
    classInfo->Release();

    IConnectionPointContainer* container = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
    IConnectionPoint* point = nullptr;
    EXPECT_EQ(container->FindConnectionPoint(IID_IPropertyNotifySink, &point), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(container->FindConnectionPoint(events, &point), S_OK);
    container->Release();
    IID iid{};
    EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_TRUE(IsEqualIID(iid, events));
    point->Release();
    point = EnumeratedEventsPoint(control);
    ASSERT_NE(point, nullptr);
    point->Release();
}
