// Persistence as hosts drive it: an object tag's parameters through a
// property bag, and a container's stream.

#include "control_fixture.h"

#include "control_persistence_checks.h"

namespace {

// No marker handling: nothing here depends on the video-output mode.
class Persistence : public ControlFixture {};

}  // namespace

TEST_F(Persistence, PropertyBagSavesVersionAndExtentAndLoadsTagParameters) {
    OwnedControl control = NewControl();
    ASSERT_NE(control, nullptr);
    IPersistPropertyBag* bag = PropertyBagOf(control);
    ASSERT_NE(bag, nullptr);

    struct Case {
        const char* what;
        std::map<std::wstring, std::wstring> tag;
        std::wstring extentX;
    };
    // 2645 is the width saved when the tag gives none; Cookie must not appear in the bag, although
    // it is a dispatch property.
    const Case cases[] = {
        {"no parameters: the defaults", {}, L"2645"},
        {"every parameter", {{L"_Version", L"65536"}, {L"_ExtentX", L"5000"}, {L"_ExtentY", L"3000"}}, L"5000"},
        {"parameters the control does not know are ignored",
         {{L"ViewWidth", L"352"}, {L"ViewHeight", L"288"}, {L"Version", L"1"}, {L"_ExtentX", L"4000"}},
         L"4000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // InitNew first, so an extent loaded in the previous case cannot stand in for the default
        // of the next.
        ASSERT_EQ(bag->InitNew(), S_OK);
        ASSERT_EQ(LoadTag(control, c.tag), S_OK);
        std::map<std::wstring, std::wstring> saved = SavedTag(control);
        // 65536 is kControlVersion (0x00010000), saved whatever _Version the tag gave.
        EXPECT_EQ(saved[L"_Version"], L"65536");
        EXPECT_EQ(saved[L"_ExtentX"], c.extentX);
        EXPECT_EQ(saved.count(L"Cookie"), 0u);
    }
    bag->Release();
}

TEST_F(Persistence, StreamRoundTripKeepsTheExtentAndAShortStreamIsRefused) {
    OwnedControl first = NewControl();
    OwnedControl second = NewControl();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    IOleObject* object = nullptr;
    IPersistStreamInit* save = nullptr;
    ASSERT_EQ(first->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)), S_OK);
    ASSERT_EQ(first->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&save)), S_OK);
    ASSERT_EQ(save->InitNew(), S_OK);
    // The extent goes into the stream as two 4-byte values after the 4-byte version, which makes
    // the 12 bytes checked below.
    SIZEL extent{6000, 2500};
    ASSERT_EQ(object->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
    // A new extent makes the object dirty, and IsDirty answers S_OK for dirty.
    EXPECT_EQ(save->IsDirty(), S_OK);
    save->Release();
    object->Release();

    // The control's version, then the width and height; the cut falls after
    // the width.
    ExpectStreamRoundTrip(first, second, 12, 8, [&] {
        IOleObject* loaded = nullptr;
        ASSERT_EQ(second->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&loaded)), S_OK);
        SIZEL loadedExtent{};
        ASSERT_EQ(loaded->GetExtent(DVASPECT_CONTENT, &loadedExtent), S_OK);
        // The extent set on the first control, 6000 by 2500, reaches the second only through the
        // stream.
        EXPECT_EQ(loadedExtent.cx, 6000);
        EXPECT_EQ(loadedExtent.cy, 2500);
        loaded->Release();
    });
}
