// The dispatch interface as a page's script reaches it: names and types
// from the registered type library, arguments in the types a script passes,
// the first answers of a new control, the rate handed to the dialog, and
// the dialog's events arriving at the page's sink.

#include "multievent_fixture.h"

#include "control_dispatch_checks.h"
#include "recording_event_sink.h"

#include <ocidl.h>

#include <vector>

namespace {

class MultiEventDispatch : public MultiEventFixture {};

// The DISPIDs the control's dispatch interface is expected to use; 11 is one past the highest, so
// a call to it must find no member.
constexpr DISPID kCookie = 1, kSetCurrentEventInfo = 2, kSetNextEventInfo = 3, kGetProgressTime = 4, kGetViewIdx = 5,
                 kPlay = 6, kStop = 7, kSetBtnHintStr = 8, kGetRate = 9, kSetRate = 10;

// One method as the type library should describe it: its name, its DISPID, its return type and its
// parameter types in order.
struct Member {
    const wchar_t* name;
    DISPID id;
    VARTYPE result;
    std::vector<VARTYPE> params;
};

// The types of the 14 record parameters in the type library's order; the last, VT_I2, is hasAudio,
// the one ThirteenArguments drops.
const std::vector<VARTYPE> kEventInfoParams = {VT_UI4, VT_BSTR, VT_BSTR, VT_UI4, VT_BSTR, VT_UI4, VT_BSTR,
                                               VT_UI4, VT_UI4,  VT_UI4,  VT_UI4, VT_UI4,  VT_UI4, VT_I2};

// cookie is left out because it is a property, not a function: its name is checked with the others
// and its value by the round-trip test.
const Member kMembers[] = {
    {L"SetCurrentEventInfo", kSetCurrentEventInfo, VT_VOID, kEventInfoParams},
    {L"SetNextEventInfo", kSetNextEventInfo, VT_VOID, kEventInfoParams},
    {L"GetProgressTime", kGetProgressTime, VT_UI4, {}},
    {L"GetViewIdx", kGetViewIdx, VT_I4, {}},
    {L"Play", kPlay, VT_VOID, {}},
    {L"Stop", kStop, VT_VOID, {}},
    {L"SetBtnHintStr", kSetBtnHintStr, VT_VOID, {VT_UI4, VT_BSTR}},
    {L"GetRate", kGetRate, VT_I4, {}},
    {L"SetRate", kSetRate, VT_VOID, {VT_I4}},
};

// The 14 arguments of SetCurrentEventInfo / SetNextEventInfo, typed as the
// type library says or as a script passes them.
std::vector<VARIANT> EventInfoArguments(bool scriptStyle) {
    // In script style every number goes through Long, whatever its declared type, so the control
    // has to coerce it; otherwise each number gets its exact type, and the VT_I2 one keeps -1 in
    // iVal.
    auto number = [&](long value, VARTYPE typed) {
        if (scriptStyle)
            return Long(value);
        VARIANT v;
        VariantInit(&v);
        v.vt = typed;
        if (typed == VT_UI4)
            v.ulVal = static_cast<ULONG>(value);
        else
            v.iVal = static_cast<SHORT>(value);
        return v;
    };
    return {number(0, VT_UI4),  Text(L"Door"),     Text(L"127.0.0.1"), number(80, VT_UI4),   Text(L"id=7f3a"),
            number(0, VT_UI4),  Text(L"Motion"),   number(0, VT_UI4),  number(1000, VT_UI4), number(1005, VT_UI4),
            number(50, VT_UI4), number(0, VT_UI4), number(1, VT_UI4),  number(-1, VT_I2)};
}

// A script's port number too large for UI4.
std::vector<VARIANT> HugePortArguments() {
    std::vector<VARIANT> args = EventInfoArguments(true);
    // 5e9 is above 4294967295, the largest UI4, so coercing the port must fail with overflow
    // rather than wrap.
    args[3] = Double(5e9);
    return args;
}

// One argument short: hasAudio is missing.
std::vector<VARIANT> ThirteenArguments() {
    std::vector<VARIANT> args = EventInfoArguments(true);
    VariantClear(&args.back());
    args.pop_back();
    return args;
}

// Frees what each argument owns, such as the BSTR from Text; each case clears its arguments once,
// after its call.
void Clear(std::vector<VARIANT>& args) {
    for (VARIANT& v : args)
        VariantClear(&v);
}

// Calls a member with no arguments as method or property get, as a script may ask either way; the
// id goes into the failure message.
VARIANT Result(IDispatch* control, DISPID id) {
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(Call(control, id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &result), S_OK) << id;
    return result;
}

// What the dialog window received as message 1012 (the rate exponent).
std::vector<int> g_rateMessages;
// The dialog's own window procedure, saved when RecordRate takes its place and put back at the end
// of the test.
WNDPROC g_dialogProc = nullptr;

// Every message is passed on after the record, so the dialog still clamps the rate and GetRate
// answers what the dialog kept.
LRESULT CALLBACK RecordRate(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 1012)
        g_rateMessages.push_back(static_cast<int>(wParam));
    return CallWindowProcW(g_dialogProc, hWnd, message, wParam, lParam);
}

}  // namespace

TEST_F(MultiEventDispatch, EveryMemberHasItsIdAndTheTypesOfTheTypeLibrary) {
    OwnedControl control = NewControl();
    ASSERT_NE(control, nullptr);
    ExpectDispatchTypeInfo(control, DIID__DVGMultiEvent);
    // Names are case-blind, as a script's are; the property is a name too.
    std::vector<NamedMember> names = {{L"cookie", kCookie}, {L"setrate", kSetRate}};
    for (const Member& member : kMembers)
        names.push_back({member.name, member.id});
    // cookie and setrate are written in lower case to check that names resolve whatever their
    // case.
    ExpectNamesResolve(control, names, L"SetVideoOutMode");

    ITypeInfo* info = nullptr;
    ASSERT_EQ(control->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), S_OK);
    ITypeInfo2* info2 = nullptr;
    // ITypeInfo2 is needed to find a function's index from its DISPID; that index then gives its
    // FUNCDESC.
    ASSERT_EQ(info->QueryInterface(IID_ITypeInfo2, reinterpret_cast<void**>(&info2)), S_OK);
    for (const Member& member : kMembers) {
        SCOPED_TRACE(testing::Message() << member.name);
        UINT index = 0;
        ASSERT_EQ(info2->GetFuncIndexOfMemId(member.id, INVOKE_FUNC, &index), S_OK);
        FUNCDESC* function = nullptr;
        ASSERT_EQ(info->GetFuncDesc(index, &function), S_OK);
        EXPECT_EQ(function->elemdescFunc.tdesc.vt, member.result);
        // The count is asserted, not just expected, because the loop below reads the parameters at
        // member.params' indexes.
        ASSERT_EQ(static_cast<size_t>(function->cParams), member.params.size());
        for (size_t i = 0; i < member.params.size(); ++i)
            EXPECT_EQ(function->lprgelemdescParam[i].tdesc.vt, member.params[i]) << "parameter " << i;
        info->ReleaseFuncDesc(function);
    }
    info2->Release();
    info->Release();
}

TEST_F(MultiEventDispatch, ANewControlAnswersNoViewNoTimeAndRateOneWithAndWithoutItsWindow) {
    OwnedControl control = NewControl();
    ASSERT_NE(control, nullptr);
    // The same three answers are asked for before the control has a window and again once it is in
    // place.
    for (bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "in place" : "no window yet");
        Placed where;
        if (placed) {
            where = Place(control);
            ASSERT_NE(DialogWindow(control), nullptr);
        }
        VARIANT view = Result(control, kGetViewIdx);
        EXPECT_EQ(view.vt, VT_I4);
        EXPECT_EQ(view.lVal, -1);
        VARIANT time = Result(control, kGetProgressTime);
        EXPECT_EQ(time.vt, VT_UI4);
        EXPECT_EQ(time.ulVal, 0u);
        // Rate 0 is the exponent of a rate of one, as the SetRate cases show with 3 for eight
        // times and -3 for an eighth.
        VARIANT rate = Result(control, kGetRate);
        EXPECT_EQ(rate.vt, VT_I4);
        EXPECT_EQ(rate.lVal, 0);
        if (placed)
            Remove(control, where);
    }
}

TEST_F(MultiEventDispatch, MethodsTakeTypedAndScriptArgumentsAndRefuseWrongOnes) {
    OwnedControl control = NewControl();
    ASSERT_NE(control, nullptr);
    Placed placed = Place(control);
    struct Case {
        const char* what;
        DISPID id;
        std::vector<VARIANT> args;
        HRESULT expected;
    };
    // A script's R8 9.0 must coerce to the hint index, while the text "play" cannot become a
    // number and must be refused with a type mismatch.
    std::vector<Case> cases = {
        {"current event, typed", kSetCurrentEventInfo, EventInfoArguments(false), S_OK},
        {"current event, script numbers", kSetCurrentEventInfo, EventInfoArguments(true), S_OK},
        {"next event, typed", kSetNextEventInfo, EventInfoArguments(false), S_OK},
        {"next event, script numbers", kSetNextEventInfo, EventInfoArguments(true), S_OK},
        {"a port of 5e9 does not fit UI4", kSetCurrentEventInfo, HugePortArguments(), DISP_E_OVERFLOW},
        {"13 arguments", kSetNextEventInfo, ThirteenArguments(), DISP_E_BADPARAMCOUNT},
        {"button hint, typed", kSetBtnHintStr, {Long(0), Text(L"Play all")}, S_OK},
        {"button hint, script number as R8", kSetBtnHintStr, {Double(9.0), Text(L"Slower")}, S_OK},
        {"button hint index that is no number", kSetBtnHintStr, {Text(L"play"), Text(L"x")}, DISP_E_TYPEMISMATCH},
        {"Play with an argument", kPlay, {Long(1)}, DISP_E_BADPARAMCOUNT},
        {"Stop", kStop, {}, S_OK},
        {"a member that does not exist", 11, {}, DISP_E_MEMBERNOTFOUND},
    };
    // Clear runs after every call, since a failing EXPECT_EQ does not leave the loop.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Call(control, c.id, DISPATCH_METHOD, c.args), c.expected);
        Clear(c.args);
    }
    Remove(control, placed);
}

TEST_F(MultiEventDispatch, CookieRoundTripMarksTheControlModified) {
    OwnedControl control = NewControl();
    ASSERT_NE(control, nullptr);
    ExpectCookieRoundTrip(control, kCookie);
}

TEST_F(MultiEventDispatch, SetRateHandsThePagesValueToTheDialogWhichClampsIt) {
    OwnedControl control = NewControl();
    ASSERT_NE(control, nullptr);
    Placed placed = Place(control);
    HWND dialog = DialogWindow(control);
    ASSERT_NE(dialog, nullptr);
    // RecordRate is set as the dialog's window procedure so the message the control sends for
    // SetRate can be seen, with the old one kept to pass messages on.
    g_dialogProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordRate)));

    struct Case {
        const char* what;
        VARIANT rate;
        int sent;
        long rateAfter;
    };
    // The control sends the page's value unchanged once it is an integer, and the dialog clamps
    // it: 5 reads back as 3 and -7 as -3.
    Case cases[] = {
        {"5 goes as 5, the dialog plays 8 times", Long(5), 5, 3},
        {"-7 goes as -7, the dialog plays 1/8", Long(-7), -7, -3},
        {"a script's 2.0", Double(2.0), 2, 2},
        {"text \"-1\"", Text(L"-1"), -1, -1},
        {"0", Long(0), 0, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_rateMessages.clear();
        EXPECT_EQ(Call(control, kSetRate, DISPATCH_METHOD, {c.rate}), S_OK);
        // Exactly one message per call: the control neither drops nor repeats it.
        EXPECT_EQ(g_rateMessages, std::vector<int>{c.sent});
        VARIANT rate = Result(control, kGetRate);
        EXPECT_EQ(rate.lVal, c.rateAfter);
        VariantClear(&c.rate);
    }
    // The dialog's own procedure goes back before the control and its window are removed.
    SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_dialogProc));
    Remove(control, placed);
}

TEST_F(MultiEventDispatch, PlayWhileIdleAsksThePageForEventsThroughItsSink) {
    OwnedControl control = NewControl();
    ASSERT_NE(control, nullptr);
    IConnectionPointContainer* points = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points)), S_OK);
    IConnectionPoint* point = nullptr;
    ASSERT_EQ(points->FindConnectionPoint(DIID__DVGMultiEventEvents, &point), S_OK);
    RecordingEventSink sink(DIID__DVGMultiEventEvents);
    DWORD cookie = 0;
    // The sink is advised before any Play, so every event the control fires from here on is
    // recorded.
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);

    // Before the window exists, Play goes nowhere.
    EXPECT_EQ(Call(control, kPlay, DISPATCH_METHOD, {}), S_OK);
    EXPECT_TRUE(sink.fired.empty());

    Placed placed = Place(control);
    EXPECT_EQ(Call(control, kPlay, DISPATCH_METHOD, {}), S_OK);
    // Once placed, Play with nothing to play fires SearchEvent (DISPID 2) once and nothing else.
    EXPECT_EQ(sink.fired, std::vector<DISPID>{2});  // SearchEvent

    // The sink is unadvised and the points released before the control is removed.
    point->Unadvise(cookie);
    point->Release();
    points->Release();
    Remove(control, placed);
}

TEST_F(MultiEventDispatch, ClassInfoNamesTheCoclassAndTheEventInterface) {
    OwnedControl control = NewControl();
    ASSERT_NE(control, nullptr);
    ExpectClassInfoAndEventsPoint(control, CLSID_VGMultiEvent, DIID__DVGMultiEventEvents);
}

// A container that walks the connection points instead of naming the events
// interface connects to the same events.
TEST_F(MultiEventDispatch, AContainerThatEnumeratesTheConnectionPointsGetsTheEvents) {
    OwnedControl control = NewControl();
    ASSERT_NE(control, nullptr);
    IConnectionPoint* point = EnumeratedEventsPoint(control);
    ASSERT_NE(point, nullptr);
    RecordingEventSink sink(DIID__DVGMultiEventEvents);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);

    Placed placed = Place(control);
    EXPECT_EQ(Call(control, kPlay, DISPATCH_METHOD, {}), S_OK);
    EXPECT_EQ(sink.fired, std::vector<DISPID>{2});  // SearchEvent

    // Unadvise is checked here as well, so the point found by enumeration takes back the cookie it
    // handed out.
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    point->Release();
    Remove(control, placed);
}
