/*
 * Checks how LoadSettings turns marker entries in the settings folder into the globals g_bDebug,
 * g_bPluginsDebug, g_bOpenGL and g_bSyncPlayerLabel. Each test builds a ScratchSettings, adds
 * marker files or folders through it, calls LoadSettings, then reads those globals and
 * g_szSettingsFolder. The flags change only when LoadSettings runs, and a failing application data
 * locator leaves the folder name empty and all four flags false.
 */
#include "player/player_settings.h"
#include "scratch_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Gathers the four globals so that one comparison checks both that a marker set its own flag and
// that it left the other three alone.
struct MarkerFlags {
    bool debug, pluginsDebug, openGL, syncPlayerLabel;
    bool operator==(const MarkerFlags&) const = default;
};

MarkerFlags CurrentFlags() {
    return {g_bDebug, g_bPluginsDebug, g_bOpenGL, g_bSyncPlayerLabel};
}

}  // namespace

TEST(LoadSettingsTest, EachMarkerSetsOnlyItsOwnFlag) {
    struct Case {
        const char* name;
        std::vector<std::wstring> files;
        std::vector<std::wstring> folders;
        MarkerFlags expected;
    };
    // A marker counts whether it is a file or a folder, but only under its exact name: debug.txt,
    // OpenGL.ini and Logs2 set nothing.
    const Case cases[] = {
        {"none", {}, {}, {false, false, false, false}},
        {"debug", {L"debug"}, {}, {true, false, false, false}},
        {"plugins.debug", {L"plugins.debug"}, {}, {false, true, false, false}},
        {"opengl", {L"opengl"}, {}, {false, false, true, false}},
        {"sync_player_label", {L"sync_player_label"}, {}, {false, false, false, true}},
        {"all", {L"debug", L"plugins.debug", L"opengl", L"sync_player_label"}, {}, {true, true, true, true}},
        {"a marker that is a folder", {}, {L"opengl"}, {false, false, true, false}},
        {"names that only look alike", {L"debug.txt", L"OpenGL.ini"}, {L"Logs2"}, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scratch folder for each case keeps earlier cases' markers away from this
        // LoadSettings.
        ScratchSettings scratch;
        for (const auto& file : c.files)
            scratch.addMarker(file);
        for (const auto& folder : c.folders)
            scratch.addMarker(folder, true);
        LoadSettings();
        EXPECT_TRUE(CurrentFlags() == c.expected);
    }
}

TEST(LoadSettingsTest, CreatesTheSettingsAndLogsFoldersWhenMissing) {
    ScratchSettings scratch;
    ASSERT_FALSE(std::filesystem::exists(scratch.settingsFolder()));
    LoadSettings();
    EXPECT_EQ(scratch.settingsFolder().wstring(), std::wstring(g_szSettingsFolder));
    EXPECT_TRUE(std::filesystem::is_directory(scratch.settingsFolder()));
    EXPECT_TRUE(std::filesystem::is_directory(scratch.settingsFolder() / L"Logs"));

    // A second start finds both and keeps what is in them.
    scratch.addMarker(L"opengl");
    LoadSettings();
    EXPECT_TRUE(g_bOpenGL);
    EXPECT_TRUE(std::filesystem::is_directory(scratch.settingsFolder() / L"Logs"));
}

TEST(LoadSettingsTest, FlagsFollowTheMarkersOfTheNewestStart) {
    ScratchSettings scratch;
    scratch.addMarker(L"debug");
    LoadSettings();
    EXPECT_TRUE(g_bDebug);
    std::filesystem::remove(scratch.settingsFolder() / L"debug");
    // Removing the marker changes nothing until LoadSettings runs again.
    EXPECT_TRUE(g_bDebug);  // not watched between starts
    LoadSettings();
    EXPECT_FALSE(g_bDebug);
}

TEST(LoadSettingsTest, MissingApplicationDataFolderLeavesNoSettingsFolder) {
    ScratchSettings scratch;
    scratch.addMarker(L"debug");
    LoadSettings();
    ASSERT_TRUE(g_bDebug);

    auto previous = SetAppDataFolderLocator([](wchar_t*) -> HRESULT { return E_FAIL; });
    LoadSettings();
    SetAppDataFolderLocator(previous);
    EXPECT_EQ(std::wstring(), std::wstring(g_szSettingsFolder));
    EXPECT_TRUE((CurrentFlags() == MarkerFlags{false, false, false, false}));
}
