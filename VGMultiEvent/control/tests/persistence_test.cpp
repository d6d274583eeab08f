// Persistence as hosts drive it: an object tag's parameters through a
// property bag (they set the view size and version in the dialog before its
// window is made), and a container's stream.

#include "multievent_fixture.h"

#include "control_persistence_checks.h"
#include "read_whole_file.h"

#include "portable/dialog_layout.h"

#include <filesystem>
#include <fstream>

namespace {

// Removes the debug marker after each test, so logging that one test turned on is off for the
// next.
class MultiEventPersistence : public MultiEventFixture {
protected:
    void TearDown() override {
        std::error_code ignored;
        // This overload takes an error code, because most tests never create the marker and a
        // missing file must not throw.
        std::filesystem::remove(DebugMarker(), ignored);
        MultiEventFixture::TearDown();
    }

    static std::filesystem::path DebugMarker() { return SettingsFolder() / L"debug"; }
    static std::filesystem::path DebugLogFile() { return SettingsFolder() / L"Logs" / L"VeltSurv_VGMultiEvent.log"; }
};

}  // namespace

TEST_F(MultiEventPersistence, TagParametersSetTheViewSizeAndVersionAndMissingOnesKeepTheStartValues) {
    // What a new control saves: its start values. It is gone before the
    // cases' controls come.
    std::map<std::wstring, std::wstring> start;
    {
        OwnedControl fresh = NewControl();
        ASSERT_NE(fresh, nullptr);
        IPersistPropertyBag* freshBag = PropertyBagOf(fresh);
        // InitNew gives a control its start values without reading any parameter, and SavedTag
        // then records them as the expected values for parameters a tag leaves out.
        ASSERT_EQ(freshBag->InitNew(), S_OK);
        freshBag->Release();
        start = SavedTag(fresh);
    }
    ASSERT_EQ(start.count(L"ViewWidth"), 1u);
    EXPECT_EQ(start.at(L"Version"), L"1");
    // 65536 is 0x00010000, the control version 1.0 that DoPropExchange exchanges as
    // kControlVersion.
    EXPECT_EQ(start.at(L"_Version"), L"65536");

    struct Case {
        const char* what;
        std::map<std::wstring, std::wstring> tag;
        std::wstring width, height, version;
    };
    // Width and height fall back to the start values when a tag leaves them out, and the version
    // falls back to "1", the default in PX_Long.
    const Case cases[] = {
        {"no parameters", {}, start.at(L"ViewWidth"), start.at(L"ViewHeight"), L"1"},
        {"all three", {{L"ViewWidth", L"352"}, {L"ViewHeight", L"288"}, {L"Version", L"3"}}, L"352", L"288", L"3"},
        {"only the width", {{L"ViewWidth", L"640"}}, L"640", start.at(L"ViewHeight"), L"1"},
        {"only the version", {{L"Version", L"2"}}, start.at(L"ViewWidth"), start.at(L"ViewHeight"), L"2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedControl control = NewControl();
        ASSERT_NE(control, nullptr);
        // Every case loads into a new control, so no value from an earlier case can carry over.
        ASSERT_EQ(LoadTag(control, c.tag), S_OK);
        const std::map<std::wstring, std::wstring> saved = SavedTag(control);
        EXPECT_EQ(saved.at(L"ViewWidth"), c.width);
        EXPECT_EQ(saved.at(L"ViewHeight"), c.height);
        EXPECT_EQ(saved.at(L"Version"), c.version);
        // Cookie is not among the exchanged properties, so no saved tag may hold it.
        EXPECT_EQ(saved.count(L"Cookie"), 0u);
    }
}

TEST_F(MultiEventPersistence, TheDialogLaysItselfOutForTheTagsViewSize) {
    OwnedControl control = NewControl();
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(LoadTag(control, {{L"ViewWidth", L"400"}, {L"ViewHeight", L"300"}}), S_OK);
    Placed placed = Place(control);
    HWND dialog = DialogWindow(control);
    ASSERT_NE(dialog, nullptr);
    RECT client{};
    GetClientRect(dialog, &client);
    // The expected client size comes from the same layout computation, for a view of 400 by 300.
    const CSize expected = DialogLayout{400, 300, 0, 4}.MinimumClient();
    EXPECT_EQ(client.right, expected.cx);
    EXPECT_EQ(client.bottom, expected.cy);
    Remove(control, placed);
}

TEST_F(MultiEventPersistence, WithDebugLoggingTheExchangedValuesAreLogged) {
    std::filesystem::create_directories(SettingsFolder());
    // The empty marker file is made before the control, which is what turns on the debug log this
    // test reads.
    std::ofstream(DebugMarker()).close();
    OwnedControl control = NewControl();
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(LoadTag(control, {{L"ViewWidth", L"352"}}), S_OK);
    // The log thread writes its queue out once a second.
    EXPECT_TRUE(PumpUntil(
        [&] {
            const std::string log = ReadWholeFileOrEmpty(DebugLogFile());
            // The version line reads 1 even though the tag gives none: the default is logged.
            return log.find("[CMainDialog] Set view width: 352.") != std::string::npos &&
                   log.find("[CMainDialog] Set version: 1.") != std::string::npos;
        },
        5000))
        << ReadWholeFileOrEmpty(DebugLogFile());
}

TEST_F(MultiEventPersistence, StreamRoundTripCarriesViewSizeAndVersion) {
    OwnedControl first = NewControl();
    OwnedControl second = NewControl();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(LoadTag(first, {{L"ViewWidth", L"176"}, {L"ViewHeight", L"144"}, {L"Version", L"2"}}), S_OK);
    // The control's version, its extent, the view width and height, and
    // Version; the cut falls inside the view size.
    ExpectStreamRoundTrip(first, second, 24, 16, [&] {
        // The check reads the second control, which knows the values only from the stream.
        const std::map<std::wstring, std::wstring> saved = SavedTag(second);
        EXPECT_EQ(saved.at(L"ViewWidth"), L"176");
        EXPECT_EQ(saved.at(L"ViewHeight"), L"144");
        EXPECT_EQ(saved.at(L"Version"), L"2");
    });
}
