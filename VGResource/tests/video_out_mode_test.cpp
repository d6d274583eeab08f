// The "opengl" marker that SetVideoOutMode writes and every control start
// reads, what GetVideoOutMode reports around it, and a user without a
// settings folder.

#include "control_fixture.h"
#include "import_patch.h"

#include "libvlc2/libvlc_test.h"
#include "player/event_info.h"
#include "player/mpeg4_player.h"
#include "player/player_settings.h"

#include <fstream>

namespace {

enum class Marker { None, Empty, NonEmpty, Folder };

void MakeMarker(Marker marker) {
    RemoveMarker();
    std::filesystem::create_directories(SettingsFolder());
    if (marker == Marker::Folder) {
        std::filesystem::create_directory(OpenGlMarker());
    } else if (marker != Marker::None) {
        std::ofstream file(OpenGlMarker(), std::ios::binary);
        if (marker == Marker::NonEmpty)
            file << "left by an older tool";
    }
}

Marker MarkerNow() {
    std::error_code error;
    auto status = std::filesystem::status(OpenGlMarker(), error);
    if (!std::filesystem::exists(status))
        return Marker::None;
    if (std::filesystem::is_directory(status))
        return Marker::Folder;
    return std::filesystem::file_size(OpenGlMarker()) == 0 ? Marker::Empty : Marker::NonEmpty;
}

unsigned short GetMode(IDispatch* control) {
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(Call(control, 3, DISPATCH_METHOD, {}, &result), S_OK);
    return result.uiVal;
}

class VideoOutMode : public ControlFixture {
protected:
    void TearDown() override {
        RemoveMarker();
        ControlFixture::TearDown();
    }
};

}  // namespace

TEST_F(VideoOutMode, MarkerTable) {
    struct Case {
        const char* what;
        Marker before;
        std::vector<unsigned short> calls;
        unsigned short modeAtStart;  // what the control read when it was made
        Marker after;
        unsigned short modeOfNextControl;
    };
    const Case cases[] = {
        {"no marker, set 1", Marker::None, {1}, 0, Marker::Empty, 1},
        {"empty marker, set 1", Marker::Empty, {1}, 1, Marker::Empty, 1},
        {"marker with content, set 1 empties it", Marker::NonEmpty, {1}, 1, Marker::Empty, 1},
        {"marker that is a folder stays, and counts", Marker::Folder, {1}, 1, Marker::Folder, 1},
        {"set 1 twice leaves one empty marker", Marker::None, {1, 1}, 0, Marker::Empty, 1},
        {"set 0 removes the marker", Marker::NonEmpty, {0}, 1, Marker::None, 0},
        {"set 2 means Direct3D too", Marker::Empty, {2}, 1, Marker::None, 0},
        {"set 0 without a marker", Marker::None, {0}, 0, Marker::None, 0},
        {"a folder cannot be deleted as a marker", Marker::Folder, {0}, 1, Marker::Folder, 1},
        {"set 1 then 0", Marker::None, {1, 0}, 0, Marker::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeMarker(c.before);
        OwnedControl control = NewControl();
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(GetMode(control), c.modeAtStart);
        for (unsigned short mode : c.calls)
            EXPECT_EQ(Call(control, 2, DISPATCH_METHOD, {UShort(mode)}), S_OK);
        EXPECT_EQ(MarkerNow(), c.after);
        // The control keeps what it read at its construction.
        EXPECT_EQ(GetMode(control), c.modeAtStart);

        OwnedControl next = NewControl();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(GetMode(next), c.modeOfNextControl);
        // The mode is the module's: the first control now reports it too.
        EXPECT_EQ(GetMode(control), c.modeOfNextControl);
    }
}

// The control's start makes a temporary MPEG-4 player that never reaches
// libvlc; the chosen output shows when a player control starts next and its
// MPEG-4 player makes its libvlc instance. The test program links its own
// copy of the player base, as the event player module does, and shares our
// libvlc2.dll with the control.
TEST_F(VideoOutMode, NextPlayerStartGivesLibvlcTheChosenOutput) {
    struct Case {
        unsigned short mode;
        const char* vout;
    };
    const Case cases[] = {{1, ", --vout=opengl)"}, {0, ", --vout=direct3d)"}, {2, ", --vout=direct3d)"}};
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        libvlc2test_reset();
        {
            OwnedControl control = NewControl();
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(VlcCallLog(), "") << "the control's temporary player called libvlc";
            EXPECT_EQ(Call(control, 2, DISPATCH_METHOD, {UShort(c.mode)}), S_OK);
        }

        LoadSettings();
        CEventInfo event;
        event.mediaType = 1;
        CMpeg4Player player;
        ASSERT_EQ(player.Init(owner, RECT{0, 0, 320, 240}, L"http://127.0.0.1:9/none", &event), TRUE);
        const std::string log = VlcCallLog();
        EXPECT_NE(log.find("libvlc_new("), std::string::npos) << log;
        EXPECT_NE(log.find(c.vout), std::string::npos) << log;
    }
    DestroyWindow(owner);
}

namespace {

// A user whose application-data folder cannot be found.
HRESULT STDAPICALLTYPE NoAppDataFolder(HWND, int, HANDLE, DWORD, LPWSTR path) {
    if (path)
        path[0] = L'\0';
    return E_FAIL;
}

}  // namespace

// Without the user's folder the control has no settings folder: setting the
// mode writes and removes nothing, neither in the settings folder nor a bare
// "\opengl" at the root of the current drive.
TEST_F(VideoOutMode, WithoutASettingsFolderNothingIsWrittenOrRemoved) {
    ScopedImportPatch noFolder(module_, "shell32.dll", "SHGetFolderPathW", reinterpret_cast<void*>(&NoAppDataFolder));
    ASSERT_TRUE(noFolder.patched());
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\windows"));
    const std::filesystem::path driveRootMarker = L"C:\\opengl";
    std::error_code ignored;
    std::filesystem::remove(driveRootMarker, ignored);
    MakeMarker(Marker::NonEmpty);

    OwnedControl control = NewControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(GetMode(control), 0);
    EXPECT_EQ(Call(control, 2, DISPATCH_METHOD, {UShort(1)}), S_OK);
    EXPECT_FALSE(std::filesystem::exists(driveRootMarker));
    std::ofstream(driveRootMarker).close();
    EXPECT_EQ(Call(control, 2, DISPATCH_METHOD, {UShort(0)}), S_OK);
    EXPECT_TRUE(std::filesystem::exists(driveRootMarker));
    EXPECT_EQ(MarkerNow(), Marker::NonEmpty);

    std::filesystem::remove(driveRootMarker, ignored);
    SetCurrentDirectoryW(previous);
}
