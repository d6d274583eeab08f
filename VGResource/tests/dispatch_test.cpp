// The dispatch interface as a page's script reaches it: names resolved
// from the registered type library, arguments in the types a script passes.

#include "control_fixture.h"

#include "control_dispatch_checks.h"

namespace {

// Each test starts and ends with no "opengl" marker, so a control made here reads mode 0 when it
// is constructed, and a marker found later can only come from the call under test.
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

}  // namespace

// Ids follow the control's dispatch map: Cookie 1, SetVideoOutMode 2, GetVideoOutMode 3; the
// all-lower-case name still resolves to 3.
TEST_F(Dispatch, EveryMemberHasItsIdAndNamesAreCaseBlind) {
    OwnedControl control = NewControl();
    ASSERT_NE(control, nullptr);
    ExpectNamesResolve(control,
                       {
                           {L"Cookie", 1},
                           {L"SetVideoOutMode", 2},
                           {L"GetVideoOutMode", 3},
                           {L"getvideooutmode", 3},
                       },
                       L"Play");
    ExpectDispatchTypeInfo(control, DIID__DVGResource);
}

TEST_F(Dispatch, SetVideoOutModeTakesTypedAndScriptArguments) {
    struct Case {
        const char* what;
        VARIANT argument;
        HRESULT expected;
        bool markerAfter;
    };
    // Each argument is coerced to the method's unsigned short: 70000 and -1 fall outside 0 to
    // 65535, and "opengl" is no number. Only a value that comes out as 1 leaves the marker; 2 and
    // 0 remove it.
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
    OwnedControl control = NewControl();
    ASSERT_NE(control, nullptr);
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so a refused call, which never reaches the method, must leave no
        // marker behind.
        RemoveMarker();
        EXPECT_EQ(Call(control, 2, DISPATCH_METHOD, {c.argument}), c.expected);
        EXPECT_EQ(std::filesystem::exists(OpenGlMarker()), c.markerAfter);
        // Frees the BSTR that Text made.
        VariantClear(&c.argument);
    }
}

TEST_F(Dispatch, WrongArgumentCountsAndMembersAreRefused) {
    OwnedControl control = NewControl();
    ASSERT_NE(control, nullptr);
    // Method 2 takes exactly one argument and method 3 none; id 99 is not in the map, and id 2 is
    // a method, not a property to put. None of these calls reaches SetVideoOutMode, so no marker
    // appears.
    EXPECT_EQ(Call(control, 2, DISPATCH_METHOD, {}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(control, 2, DISPATCH_METHOD, {Long(1), Long(1)}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(control, 3, DISPATCH_METHOD, {Long(1)}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(control, 99, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Call(control, 2, DISPATCH_PROPERTYPUT, {Long(1)}), DISP_E_MEMBERNOTFOUND);
    EXPECT_FALSE(std::filesystem::exists(OpenGlMarker()));
}

TEST_F(Dispatch, GetVideoOutModeAnswersAnUnsignedShort) {
    OwnedControl control = NewControl();
    ASSERT_NE(control, nullptr);
    VARIANT result;
    VariantInit(&result);
    // A script asks with both flags set.
    ASSERT_EQ(Call(control, 3, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &result), S_OK);
    // The fixture removed the marker before this control was made, so the mode it read is 0,
    // returned as VT_UI2.
    EXPECT_EQ(result.vt, VT_UI2);
    EXPECT_EQ(result.uiVal, 0);
}

TEST_F(Dispatch, CookieRoundTripMarksTheControlModified) {
    OwnedControl control = NewControl();
    ASSERT_NE(control, nullptr);
    ASSERT_NO_FATAL_FAILURE(ExpectCookieRoundTrip(control, 1));

    // A number from a script becomes its text.
    VARIANT result;
    VariantInit(&result);
    // The string property takes the I4 and keeps its text.
    ASSERT_EQ(Call(control, 1, DISPATCH_PROPERTYPUT, {Long(42)}), S_OK);
    ASSERT_EQ(Call(control, 1, DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_STREQ(result.bstrVal, L"42");
    VariantClear(&result);
}

TEST_F(Dispatch, ClassInfoNamesTheCoclassAndTheEventInterface) {
    OwnedControl control = NewControl();
    ASSERT_NE(control, nullptr);
    ExpectClassInfoAndEventsPoint(control, CLSID_VGResource, DIID__DVGResourceEvents);
}
