// The control framework's dispatch map and event point, on a small control
// of the test's own (no type library needed for Invoke and events).

#include "mfc/cstring.h"
#include "mfc/olecontrol.h"
#include "recording_event_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Class id the control reports from GetClassID.
const CLSID kTestClsid = {0x1b3c0a51, 0x44d0, 0x4f0e, {0x9a, 0x61, 0x20, 0x6e, 0x3b, 0x11, 0x52, 0x07}};
// The events interface id, passed to InitializeIIDs and looked up with FindConnectionPoint.
const IID kTestEvents = {0x1b3c0a52, 0x44d0, 0x4f0e, {0x9a, 0x61, 0x20, 0x6e, 0x3b, 0x11, 0x52, 0x07}};

class TestControl : public COleControl {
public:
    // Registers IID_IDispatch as the primary interface and kTestEvents as the events interface.
    TestControl() { InitializeIIDs(&IID_IDispatch, &kTestEvents); }

    // Take's arguments as text; it stays empty when a call fails before Take runs.
    std::wstring received;
    CString m_Label;
    int labelChanges = 0;
    // Counts the property puts that went through DISPID 1.
    void OnLabelChanged() { ++labelChanges; }
    // Each parameter type makes the dispatch code convert its argument and fail on overflow, e.g.
    // 65536 into the unsigned short.
    void Take(unsigned long view, short audio, unsigned short mode, const wchar_t* name) {
        received = std::to_wstring(view) + L"," + std::to_wstring(audio) + L"," + std::to_wstring(mode) + L"," + name;
    }
    long Twice(long value) { return 2 * value; }
    void Fire(DISPID id) { FireEvent(id); }

    STDMETHODIMP GetClassID(CLSID* clsid) override {
        *clsid = kTestClsid;
        return S_OK;
    }

protected:
    HRESULT GetTypeLib(LCID, ITypeLib** typeLib) override {
        *typeLib = nullptr;
        return TYPE_E_LIBNOTREGISTERED;
    }
    const DispatchMapEntry* GetDispatchMap(UINT* count) const override {
        // The count written below must match this array's length, since it is the only bound
        // handed back with the pointer.
        static const DispatchMapEntry entries[] = {
            DispStringProperty<&TestControl::m_Label, &TestControl::OnLabelChanged>(1),
            DispMethod<&TestControl::Take>(2),
            DispMethod<&TestControl::Twice>(3),
        };
        *count = 3;
        return entries;
    }
    UINT GetUserTypeNameID() override { return 1; }
};

// Makes a variant of type vt by converting a double, so Variant(VT_BSTR, 7) is the text "7" and
// Variant(VT_R8, 4) stays a double.
VARIANT Variant(VARTYPE vt, double number) {
    VARIANT v;
    VariantInit(&v);
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_R8;
    source.dblVal = number;
    VariantChangeType(&v, &source, 0, vt);
    return v;
}

// The caller frees the string with VariantClear.
VARIANT Text(const wchar_t* text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    return v;
}

HRESULT CallTake(IDispatch* control, std::vector<VARIANT> args, UINT* argError = nullptr) {
    // IDispatch takes arguments last-first, so the list is reversed and Take's first argument ends
    // up at index 3. The copies share any strings with the caller's variants, which the caller
    // clears once.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    // Receives the failing argument's index when the caller gave no place for it.
    UINT ignored = 0;
    return control->Invoke(2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                           argError ? argError : &ignored);
}

// A recording sink that can leave its connection point from within its
// handler.
class Sink : public RecordingEventSink {
public:
    IConnectionPoint* unadviseFrom = nullptr;
    DWORD cookie = 0;

protected:
    // With unadviseFrom set, each event the sink handles disconnects it using its own cookie.
    void OnFired() override {
        if (unadviseFrom)
            unadviseFrom->Unadvise(cookie);
    }
};

}  // namespace

TEST(OleControlDispatch, ArgumentsAreConvertedAsAScriptPassesThem) {
    struct Case {
        const char* what;
        std::vector<VARIANT> args;
        HRESULT expected;
        std::wstring received;
    };
    // Arguments are listed in Take's order; received stays empty whenever the call fails, meaning
    // Take never ran.
    std::vector<Case> cases = {
        {"script numbers (I4)",
         {Variant(VT_I4, 3), Variant(VT_I4, -1), Variant(VT_I4, 1), Variant(VT_BSTR, 7)},
         S_OK,
         L"3,-1,1,7"},
        {"script doubles (R8)",
         {Variant(VT_R8, 4), Variant(VT_R8, 1), Variant(VT_R8, 2), Variant(VT_BSTR, 0)},
         S_OK,
         L"4,1,2,0"},
        {"typed",
         {Variant(VT_UI4, 4000000000.0), Variant(VT_I2, -2), Variant(VT_UI2, 65535), Variant(VT_BSTR, 5)},
         S_OK,
         L"4000000000,-2,65535,5"},
        {"text that is no number",
         {Text(L"four"), Variant(VT_I4, 0), Variant(VT_I4, 0), Variant(VT_BSTR, 0)},
         DISP_E_TYPEMISMATCH,
         L""},
        {"65536 to an unsigned short",
         {Variant(VT_I4, 0), Variant(VT_I4, 0), Variant(VT_I4, 65536), Variant(VT_BSTR, 0)},
         DISP_E_OVERFLOW,
         L""},
        {"40000 to a short",
         {Variant(VT_I4, 0), Variant(VT_I4, 40000), Variant(VT_I4, 0), Variant(VT_BSTR, 0)},
         DISP_E_OVERFLOW,
         L""},
        {"three arguments", {Variant(VT_I4, 0), Variant(VT_I4, 0), Variant(VT_I4, 0)}, DISP_E_BADPARAMCOUNT, L""},
    };
    // A fresh control per case keeps received from carrying over between cases.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* control = new TestControl;
        EXPECT_EQ(CallTake(control, c.args), c.expected);
        EXPECT_EQ(control->received, c.received);
        control->Release();
        // Clears the strings the case owns; the copies inside CallTake were shallow.
        for (VARIANT& v : c.args)
            VariantClear(&v);
    }
}

TEST(OleControlDispatch, AFailingArgumentIsNamedByItsSlot) {
    auto* control = new TestControl;
    // -5 cannot go into the unsigned short that is Take's third parameter.
    std::vector<VARIANT> args = {Variant(VT_I4, 0), Variant(VT_I4, 0), Variant(VT_I4, -5), Variant(VT_BSTR, 0)};
    // Starts at 99 so the check proves Invoke wrote it.
    UINT argError = 99;
    EXPECT_EQ(CallTake(control, args, &argError), DISP_E_OVERFLOW);
    EXPECT_EQ(argError, 1u);  // the third argument sits second from the end
    for (VARIANT& v : args)
        VariantClear(&v);
    control->Release();
}

TEST(OleControlDispatch, ResultsAndPropertiesTravelAsVariants) {
    auto* control = new TestControl;
    VARIANT arg = Variant(VT_R8, 21);
    DISPPARAMS params{&arg, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    // Twice(21) returns 42, converted from the R8 argument and handed back as VT_I4.
    ASSERT_EQ(control->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 42);

    // A put needs the named DISPID_PROPERTYPUT argument.
    VARIANT text = Variant(VT_BSTR, 12);
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS unnamed{&text, nullptr, 1, 0};
    EXPECT_EQ(control->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYPUT, &unnamed, nullptr, nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
    DISPPARAMS named{&text, &put, 1, 1};
    ASSERT_EQ(control->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYPUT, &named, nullptr, nullptr, nullptr), S_OK);
    // The put stored "12" in m_Label and called OnLabelChanged once.
    EXPECT_EQ(control->labelChanges, 1);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ASSERT_EQ(control->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_BSTR);
    EXPECT_STREQ(result.bstrVal, L"12");
    VariantClear(&result);
    VariantClear(&text);
    // DISPID 9 is in no map entry.
    EXPECT_EQ(control->Invoke(9, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    control->Release();
}

TEST(OleControlEvents, FiredToEverySinkAndDroppedWhileFrozen) {
    auto* control = new TestControl;
    IConnectionPoint* point = nullptr;
    ASSERT_EQ(control->FindConnectionPoint(kTestEvents, &point), S_OK);
    Sink first, second;
    ASSERT_EQ(point->Advise(&first, &first.cookie), S_OK);
    ASSERT_EQ(point->Advise(&second, &second.cookie), S_OK);
    // Each Advise gets its own cookie, which Unadvise later needs.
    EXPECT_NE(first.cookie, second.cookie);

    control->Fire(2);
    control->FreezeEvents(TRUE);
    // Freezing counts up: two freezes need two unfreezes. Events fired while frozen are dropped,
    // not held back, so 3 and 4 never arrive.
    control->FreezeEvents(TRUE);
    control->Fire(3);
    control->FreezeEvents(FALSE);
    control->Fire(4);  // still frozen once
    control->FreezeEvents(FALSE);
    control->Fire(1);
    EXPECT_EQ(first.fired, (std::vector<DISPID>{2, 1}));
    EXPECT_EQ(second.fired, (std::vector<DISPID>{2, 1}));

    // A sink may disconnect itself from within its handler.
    first.unadviseFrom = point;
    control->Fire(5);
    control->Fire(6);
    // The first sink still gets 5, whose handler disconnects it, then misses 6; the second sink
    // gets both.
    EXPECT_EQ(first.fired, (std::vector<DISPID>{2, 1, 5}));
    EXPECT_EQ(second.fired, (std::vector<DISPID>{2, 1, 5, 6}));
    // The first sink's cookie is already gone.
    EXPECT_EQ(point->Unadvise(first.cookie), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point->Unadvise(second.cookie), S_OK);
    point->Release();
    control->Release();
}

// A container that does not ask for the events interface by name walks the
// points instead: there is one, the events point, and a clone goes on from
// where its original stood.
TEST(OleControlEvents, EnumeratedPointsAreTheEventsPointAlone) {
    auto* control = new TestControl;
    IEnumConnectionPoints* points = nullptr;
    ASSERT_EQ(control->EnumConnectionPoints(&points), S_OK);
    IConnectionPoint* found[2] = {};
    ULONG fetched = 9;
    // Asking for two points when only one exists gives one and S_FALSE.
    EXPECT_EQ(points->Next(2, found, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    IID iid{};
    EXPECT_EQ(found[0]->GetConnectionInterface(&iid), S_OK);
    EXPECT_TRUE(IsEqualIID(iid, kTestEvents));
    Sink sink;
    ASSERT_EQ(found[0]->Advise(&sink, &sink.cookie), S_OK);
    control->Fire(2);
    EXPECT_EQ(sink.fired, std::vector<DISPID>{2});
    EXPECT_EQ(found[0]->Unadvise(sink.cookie), S_OK);
    found[0]->Release();

    // The enumerator is already past its only point.
    EXPECT_EQ(points->Next(1, found, nullptr), S_FALSE);
    EXPECT_EQ(points->Reset(), S_OK);
    IEnumConnectionPoints* clone = nullptr;
    // The clone is taken right after Reset, so it starts at the first point.
    ASSERT_EQ(points->Clone(&clone), S_OK);
    // Skipping two from the start passes the end, which reports S_FALSE.
    EXPECT_EQ(points->Skip(2), S_FALSE);
    EXPECT_EQ(points->Next(1, found, nullptr), S_FALSE);
    // The clone keeps its own position, untouched by the original's Skip.
    EXPECT_EQ(clone->Skip(1), S_OK);
    EXPECT_EQ(clone->Next(1, found, nullptr), S_FALSE);
    EXPECT_EQ(clone->Reset(), S_OK);
    ASSERT_EQ(clone->Next(1, found, nullptr), S_OK);
    found[0]->Release();
    clone->Release();
    points->Release();
    EXPECT_EQ(control->EnumConnectionPoints(nullptr), E_POINTER);
    control->Release();
}
