// The dispatch interface as a page's script reaches it: names resolved
// from the registered type library, arguments in the types a script passes.

#include "control_fixture.h"

#include <ocidl.h>
#include <olectl.h>

namespace {

class Dispatch : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        RemoveMarker();
    }
    void TearDown() override {
        RemoveMarker();
        ControlFixture::TearDown();
    }
};

struct NameCase {
    const wchar_t* name;
    DISPID id;
};

}  // namespace

TEST_F(Dispatch, EveryMemberHasItsIdAndNamesAreCaseBlind) {
    IDispatch* control = NewControl();
    ASSERT_NE(control, nullptr);
    const NameCase cases[] = {
        {L"Cookie", 1},
        {L"SetVideoOutMode", 2},
        {L"GetVideoOutMode", 3},
        {L"getvideooutmode", 3},
    };
    for (const NameCase& c : cases) {
        LPOLESTR name = const_cast<LPOLESTR>(c.name);
        DISPID id = 0;
        EXPECT_EQ(control->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
    LPOLESTR unknown = const_cast<LPOLESTR>(L"Play");
    DISPID id = 0;
    EXPECT_EQ(control->GetIDsOfNames(IID_NULL, &unknown, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);

    UINT count = 0;
    EXPECT_EQ(control->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ITypeInfo* info = nullptr;
    ASSERT_EQ(control->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    EXPECT_TRUE(IsEqualGUID(attributes->guid, DIID__DVGResource));
    EXPECT_EQ(attributes->typekind, TKIND_DISPATCH);
    info->ReleaseTypeAttr(attributes);
    info->Release();
    control->Release();
}

TEST_F(Dispatch, SetVideoOutModeTakesTypedAndScriptArguments) {
    struct Case {
        const char* what;
        VARIANT argument;
        HRESULT expected;
        bool markerAfter;
    };
    Case cases[] = {
        {"UI2 1", UShort(1), S_OK, true},
        {"UI2 0", UShort(0), S_OK, false},
        {"script number 1 (I4)", Long(1), S_OK, true},
        {"script number 2 (I4)", Long(2), S_OK, false},
        {"script number 1.0 (R8)", Double(1.0), S_OK, true},
        {"text \"0\"", Text(L"0"), S_OK, false},
        {"70000 does not fit", Long(70000), DISP_E_OVERFLOW, false},
        {"-1 does not fit", Long(-1), DISP_E_OVERFLOW, false},
        {"text that is no number", Text(L"opengl"), DISP_E_TYPEMISMATCH, false},
    };
    IDispatch* control = NewControl();
    ASSERT_NE(control, nullptr);
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveMarker();
        EXPECT_EQ(Call(control, 2, DISPATCH_METHOD, {c.argument}), c.expected);
        EXPECT_EQ(std::filesystem::exists(OpenGlMarker()), c.markerAfter);
        VariantClear(&c.argument);
    }
    control->Release();
}

TEST_F(Dispatch, WrongArgumentCountsAndMembersAreRefused) {
    IDispatch* control = NewControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(Call(control, 2, DISPATCH_METHOD, {}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(control, 2, DISPATCH_METHOD, {Long(1), Long(1)}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(control, 3, DISPATCH_METHOD, {Long(1)}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(control, 99, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Call(control, 2, DISPATCH_PROPERTYPUT, {Long(1)}), DISP_E_MEMBERNOTFOUND);
    EXPECT_FALSE(std::filesystem::exists(OpenGlMarker()));
    control->Release();
}

TEST_F(Dispatch, GetVideoOutModeAnswersAnUnsignedShort) {
    IDispatch* control = NewControl();
    ASSERT_NE(control, nullptr);
    VARIANT result;
    VariantInit(&result);
    // A script asks with both flags set.
    ASSERT_EQ(Call(control, 3, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_UI2);
    EXPECT_EQ(result.uiVal, 0);
    control->Release();
}

TEST_F(Dispatch, CookieRoundTripMarksTheControlModified) {
    IDispatch* control = NewControl();
    ASSERT_NE(control, nullptr);
    ASSERT_NO_FATAL_FAILURE(ExpectCookieRoundTrip(control, 1));

    // A number from a script becomes its text.
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(Call(control, 1, DISPATCH_PROPERTYPUT, {Long(42)}), S_OK);
    ASSERT_EQ(Call(control, 1, DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_STREQ(result.bstrVal, L"42");
    VariantClear(&result);
    control->Release();
}

TEST_F(Dispatch, ClassInfoNamesTheCoclassAndTheEventInterface) {
    IDispatch* control = NewControl();
    ASSERT_NE(control, nullptr);
    IProvideClassInfo2* classInfo = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&classInfo)), S_OK);
    GUID events{};
    EXPECT_EQ(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events), S_OK);
    EXPECT_TRUE(IsEqualGUID(events, DIID__DVGResourceEvents));
    ITypeInfo* coclass = nullptr;
    ASSERT_EQ(classInfo->GetClassInfo(&coclass), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(coclass->GetTypeAttr(&attributes), S_OK);
    EXPECT_TRUE(IsEqualGUID(attributes->guid, CLSID_VGResource));
    EXPECT_EQ(attributes->typekind, TKIND_COCLASS);
    coclass->ReleaseTypeAttr(attributes);
    coclass->Release();

    IConnectionPointContainer* container = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
    IConnectionPoint* point = nullptr;
    EXPECT_EQ(container->FindConnectionPoint(IID_IPropertyNotifySink, &point), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(container->FindConnectionPoint(DIID__DVGResourceEvents, &point), S_OK);
    IID iid{};
    EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_TRUE(IsEqualIID(iid, DIID__DVGResourceEvents));
    point->Release();
    // A container that walks the points finds the same one.
    point = EnumeratedEventsPoint(control);
    ASSERT_NE(point, nullptr);
    point->Release();
    container->Release();
    classInfo->Release();
    control->Release();
}
