// CMpeg4Player against libvlc2.dll with scripted answers: the calls it makes,
// their order and arguments, and what it makes of libvlc's answers.
#include "mpeg4_fixture.h"
#include "scratch_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// After Init, its left and bottom are checked to confirm the video window sits at this rect in the
// owner's client coordinates.
const RECT kVideoRect = {10, 20, 170, 140};

// Members are destroyed in reverse order, so the player goes first, while the recorded clock and
// the owner window still exist.
class Mpeg4PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        libvlc2test_reset();
        g_bPluginsDebug = false;
        g_bOpenGL = false;
        g_nPlayerMode = 2;
        record.eventID = 7;
        // With 100 frames and the 10 s length most cases use, one frame is 100 ms, which makes the
        // expected set_time values easy to check.
        record.frameCount = 100;
    }
    void TearDown() override { libvlc2test_reset(); }

    // An initialised player; the call log starts after Init.
    void InitPlayer(const wchar_t* url = L"") {
        ASSERT_TRUE(player.Init(owner.handle(), kVideoRect, url, &record));
        // After this reset, the log holds only the calls the test itself causes, and Init's 250 ms
        // wait no longer appears among the sleeps.
        libvlc2test_reset();
        RecordedClock::sleeps().clear();
    }

    RecordedClock clock;
    OwnerWindow owner;
    CEventInfo record;
    CMpeg4Player player;
};

// The line of a call in the log, with the video window's handle as the
// library prints pointers.
std::string DrawableCall(HWND window) {
    char pointer[32];
    // Printing with %p matches the stub library's pointer format, so the expected line compares
    // byte for byte.
    snprintf(pointer, sizeof pointer, "%p", static_cast<void*>(window));
    return std::string("libvlc_media_player_set_drawable(player#1, ") + pointer + ")\n";
}

}  // namespace

TEST_F(Mpeg4PlayerTest, InitMakesTheWindowAndTheLibvlcObjectsInOrder) {
    // The expected libvlc_media_new call below shows the cookie parameter with its value removed,
    // so the value never reaches libvlc.
    ASSERT_TRUE(player.Init(owner.handle(), kVideoRect, L"http://127.0.0.1:1/e.cgi?eventId=7&cookie=s3cret", &record));
    EXPECT_EQ(player.GetState(), CMediaPlayer::kStopped);
    ASSERT_NE(player.m_hVideoWnd, nullptr);
    EXPECT_EQ(GetParent(player.m_hVideoWnd), owner.handle());
    EXPECT_EQ(GetDlgCtrlID(player.m_hVideoWnd), 2001);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(player.m_hVideoWnd, GWL_STYLE)), 0x50000104u);
    RECT placed;
    GetWindowRect(player.m_hVideoWnd, &placed);
    // Mapping the screen rect into the owner's client space lets it be compared with kVideoRect.
    MapWindowPoints(nullptr, owner.handle(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, 10);
    EXPECT_EQ(placed.bottom, 140);
    EXPECT_EQ(player.m_wndVideo.m_hOwner, owner.handle());

    const std::string log = VlcCallLog();
    const std::string expectedTail = "libvlc_media_new(instance#1, http://127.0.0.1:1/e.cgi?eventId=7&cookie=)\n"
                                     "libvlc_media_player_new_from_media(media#1)\n"
                                     "libvlc_media_release(media#1)\n" +
                                     DrawableCall(player.m_hVideoWnd);
    // With neither marker set, libvlc_new gets 12 arguments, as in the first row of the argument
    // test.
    EXPECT_EQ(log.substr(0, 14), "libvlc_new(12,");
    ASSERT_GE(log.size(), expectedTail.size());
    EXPECT_EQ(log.substr(log.size() - expectedTail.size()), expectedTail);
    // Init waits once, for 250 ms; the recorded clock keeps the wait without spending it.
    EXPECT_EQ(RecordedClock::sleeps(), std::vector<DWORD>{250});
    // The media is released right after the player is built from it, so no media pointer is kept.
    EXPECT_EQ(player.m_pMedia, nullptr);

    libvlc2test_reset();
    player.Close();
    // Close releases the media player and then the instance, and leaves the video window in place.
    EXPECT_EQ(VlcCallLog(), "libvlc_media_player_release(player#1)\nlibvlc_release(instance#1)\n");
    EXPECT_NE(player.m_hVideoWnd, nullptr) << "the window stays";
}

TEST_F(Mpeg4PlayerTest, InitWithoutOwnerOrRecordTouchesNothing) {
    // Without an owner or a record, Init fails before any window is made or any libvlc call is
    // issued.
    EXPECT_FALSE(player.Init(nullptr, kVideoRect, L"", &record));
    EXPECT_EQ(player.m_hVideoWnd, nullptr);
    EXPECT_FALSE(player.Init(owner.handle(), kVideoRect, L"", nullptr));
    EXPECT_EQ(player.m_hVideoWnd, nullptr);
    EXPECT_EQ(VlcCallLog(), "");
    EXPECT_EQ(player.GetState(), CMediaPlayer::kNew);
    EXPECT_FALSE(player.SetSource(&record)) << "no instance";
}

TEST_F(Mpeg4PlayerTest, AFailedInitLeavesItsHandlesToClose) {
    const struct {
        const char* failing;
        const char* releasedByClose;
    } cases[] = {
        {"libvlc_new", ""},
        {"libvlc_media_new", "libvlc_release(instance#1)\n"},
        {"libvlc_media_player_new_from_media", "libvlc_media_release(media#1)\nlibvlc_release(instance#1)\n"},
        {"libvlc_media_player_set_drawable", "libvlc_media_player_release(player#1)\nlibvlc_release(instance#1)\n"},
    };
    for (const auto& c : cases) {
        libvlc2test_reset();
        {
            CMpeg4Player failing;
            libvlc2test_fail(c.failing, 1);
            EXPECT_FALSE(failing.Init(owner.handle(), kVideoRect, L"", &record)) << c.failing;
            EXPECT_EQ(failing.GetState(), CMediaPlayer::kNew) << c.failing;
            // A failed Init never reaches its 250 ms wait and stays in kNew.
            EXPECT_TRUE(RecordedClock::sleeps().empty()) << c.failing;
            // Only the calls made by Close, after this point, are compared.
            const size_t before = VlcCallLog().size();
            EXPECT_TRUE(failing.Close());
            EXPECT_EQ(VlcCallLog().substr(before), c.releasedByClose) << c.failing;
        }
        libvlc2test_reset();
        {
            CMpeg4Player destroyed;
            libvlc2test_fail(c.failing, 1);
            destroyed.Init(owner.handle(), kVideoRect, L"", &record);
        }
        // A player dropped without Close must release the same handles from its destructor.
        EXPECT_NE(VlcCallLog().find(c.releasedByClose), std::string::npos) << "destructor: " << c.failing;
    }
}

TEST_F(Mpeg4PlayerTest, StartArgumentsFollowTheMarkersAndTheMode) {
    // The folder is set by hand, so the expected --logfile prefix is known exactly.
    wcscpy(g_szSettingsFolder, L"C:\\users\\u\\AppData\\VeltSurveillance");
    const std::string folder = "--logfile=C:\\users\\u\\AppData\\VeltSurveillance\\Logs\\";
    const struct {
        bool pluginsDebug;
        bool openGL;
        int mode;
        int eventId;
        int count;
        const char* vout;
        std::string logFile;
    } cases[] = {
        {false, false, 2, 0, 12, "--vout=direct3d", ""},
        {false, true, 2, 0, 12, "--vout=opengl", ""},
        {true, false, 2, 0, 16, "--vout=direct3d", folder + "Plugins_MEP_000.log"},
        {true, true, 2, 42, 16, "--vout=opengl", folder + "Plugins_MEP_042.log"},
        {true, false, 0, 7, 16, "--vout=direct3d", folder + "Plugins_LV_007.log"},
        {true, false, 0, 1234, 16, "--vout=direct3d", folder + "Plugins_LV_1234.log"},
        {true, false, 1, 7, 16, "--vout=direct3d", folder + "Plugins_EP.log"},
    };
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    char plugins[MAX_PATH + 32];
    // The expected plugin path is the system folder followed by Plugins2.
    snprintf(plugins, sizeof plugins, "--plugin-path=%ls\\Plugins2", system);
    for (const auto& c : cases) {
        g_bPluginsDebug = c.pluginsDebug;
        g_bOpenGL = c.openGL;
        g_nPlayerMode = c.mode;
        record.eventID = c.eventId;
        player.m_pEventInfo = &record;
        int count = -1;
        // The returned array is released with FreeVlcArguments using the same count.
        char** arguments = BuildVlcArguments(&player, &count);
        ASSERT_NE(arguments, nullptr);
        // There are 12 fixed arguments, plus 4 for file logging when the plugins.debug marker is
        // set; the output module follows the opengl marker.
        ASSERT_EQ(count, c.count);
        const std::vector<std::string> fixed = {
            "IEXPLORE.EXE", "-I",         "dummy",      "--no-one-instance",     "--no-video-title-show",
            "--no-osd",     "--no-stats", "--volume=1", "--no-snapshot-preview", "--aspect-ratio=4:3"};
        for (size_t i = 0; i < fixed.size(); ++i)
            EXPECT_EQ(arguments[i], fixed[i]);
        EXPECT_EQ(std::string(arguments[10]), plugins);
        EXPECT_STREQ(arguments[11], c.vout);
        if (c.count == 16) {
            EXPECT_STREQ(arguments[12], "--file-logging");
            EXPECT_STREQ(arguments[13], "-vvv");
            EXPECT_STREQ(arguments[14], "--extraintf=logger");
            EXPECT_EQ(arguments[15], c.logFile) << c.mode << " " << c.eventId;
        }
        FreeVlcArguments(count, arguments);
    }
    g_szSettingsFolder[0] = L'\0';
}

TEST_F(Mpeg4PlayerTest, PlayWaitsForLibvlcOnlyWithAStartFrame) {
    const struct {
        const char* name;
        unsigned startFrame;
        // Each state query that succeeds costs one 250 ms sleep, up to eight of them, and there is
        // none when the first query fails. Play still ends up in kPlaying in every case.
        std::vector<int> states;  // answers to the state queries
        bool queryFails;
        size_t sleeps;
    } cases[] = {
        {"start frame 0: no wait", 0, {}, false, 0},
        {"the first query fails", 5, {}, true, 0},
        {"playing at the third query", 5, {1, 2, 3}, false, 3},
        {"never playing: eight polls", 5, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, false, 8},
    };
    for (const auto& c : cases) {
        InitPlayer();
        record.startFrame = c.startFrame;
        libvlc2test_queue_states(player.m_pMediaPlayer, c.states.data(), static_cast<int>(c.states.size()));
        if (c.queryFails)
            libvlc2test_fail("libvlc_media_player_get_state", 1);
        libvlc2test_set_clock(player.m_pMediaPlayer, 0, 10000);
        EXPECT_TRUE(player.Play()) << c.name;
        EXPECT_EQ(player.GetState(), CMediaPlayer::kPlaying) << c.name;
        EXPECT_EQ(RecordedClock::sleeps(), std::vector<DWORD>(c.sleeps, 250)) << c.name;
        const bool seeks = VlcCallLog().find("libvlc_media_player_set_time(player#1, 500)") != std::string::npos;
        // Frame 5 of 100 in a 10 s clip is 500 ms, so the seek happens whenever a start frame is
        // set, however the wait ended.
        EXPECT_EQ(seeks, c.startFrame != 0) << c.name << ": frame 5 of 100 in 10 s";
        player.Close();
    }
    InitPlayer();
    libvlc2test_fail("libvlc_media_player_play", 1);
    // If play fails, Play returns 0 and the player stays in kStopped.
    EXPECT_FALSE(player.Play());
    EXPECT_EQ(player.GetState(), CMediaPlayer::kStopped);
}

TEST_F(Mpeg4PlayerTest, SeekComputesInSinglePrecision) {
    const struct {
        long long length;
        unsigned frameCount;
        unsigned index;
        const char* setTime;  // the call expected, or null for none
        BOOL result;
    } cases[] = {
        {16777217, 1, 1, "libvlc_media_player_set_time(player#1, 16777216)", 1},
        {10000, 3, 1, "libvlc_media_player_set_time(player#1, 3333)", 1},
        {10000, 100, 250, "libvlc_media_player_set_time(player#1, 25000)", 1},  // past the end: libvlc clamps
        {0x100000000LL, 2, 1, "libvlc_media_player_set_time(player#1, 2147483648)", 1},
        {10000, 0, 1, nullptr, 0},
    };
    // The target time is length over frameCount times index, computed as float. 16777217 has no
    // exact float and becomes 16777216; 10000 / 3 gives 3333; half of 2^32 gives 2147483648; a
    // target past the end is passed on unchanged. A zero frame count makes no call and returns 0.
    for (const auto& c : cases) {
        InitPlayer();
        record.frameCount = c.frameCount;
        player.m_nState = CMediaPlayer::kPlaying;
        libvlc2test_set_clock(player.m_pMediaPlayer, 0, c.length);
        EXPECT_EQ(player.Seek(c.index), c.result) << c.length;
        const std::string log = VlcCallLog();
        if (c.setTime) {
            EXPECT_NE(log.find(c.setTime), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find("set_time"), std::string::npos) << log;
        }
        player.Close();
    }
}

TEST_F(Mpeg4PlayerTest, SeekFromStoppedPlaysAndFromPausedResumes) {
    InitPlayer();
    libvlc2test_set_clock(player.m_pMediaPlayer, 0, 10000);
    // From kStopped, Seek stores the frame as the record's start frame and plays. Frame 30 of 100
    // in 10 s is 3000 ms.
    EXPECT_TRUE(player.Seek(30));
    EXPECT_EQ(record.startFrame, 30u);
    EXPECT_EQ(player.GetState(), CMediaPlayer::kPlaying);
    EXPECT_NE(VlcCallLog().find("libvlc_media_player_play(player#1)"), std::string::npos);
    EXPECT_NE(VlcCallLog().find("libvlc_media_player_set_time(player#1, 3000)"), std::string::npos);

    libvlc2test_reset();
    RecordedClock::sleeps().clear();
    player.m_nState = CMediaPlayer::kPaused;
    EXPECT_TRUE(player.Seek(10));
    EXPECT_EQ(player.GetState(), CMediaPlayer::kPlaying) << "a seek from pause leaves the player playing";
    // From pause, Seek resumes through libvlc_media_player_pause, waits 250 ms once, reads the
    // length and sets the time, with no play call.
    EXPECT_EQ(VlcCallLog(), "libvlc_media_player_pause(player#1)\nlibvlc_media_player_get_length(player#1)\n"
                            "libvlc_media_player_set_time(player#1, 1000)\n");
    EXPECT_EQ(RecordedClock::sleeps(), std::vector<DWORD>{250});

    libvlc2test_fail("libvlc_media_player_set_time", 1);
    // If setting the time fails, Seek returns 0.
    EXPECT_FALSE(player.Seek(10));
}

TEST_F(Mpeg4PlayerTest, StepsMoveWhilePausedAndStopNearTheEnd) {
    const struct {
        const char* name;
        bool forward;
        long long time, length;
        const char* failing;
        BOOL result;
        int state;
        const char* setTime;
    } cases[] = {
        {"back from 5 s", false, 5000, 10000, nullptr, 1, CMediaPlayer::kPaused, "set_time(player#1, 3750)"},
        {"back from 1 s goes to 0", false, 1000, 10000, nullptr, 1, CMediaPlayer::kPaused, "set_time(player#1, 0)"},
        {"back at 0 stays", false, 0, 10000, nullptr, 0, CMediaPlayer::kPaused, nullptr},
        {"back whose jump fails", false, 5000, 10000, "libvlc_media_player_set_time", 0, CMediaPlayer::kPlaying,
         nullptr},
        {"forward from 5 s", true, 5000, 10000, nullptr, 1, CMediaPlayer::kPaused, "set_time(player#1, 5750)"},
        {"forward with less than 950 ms left", true, 9051, 10000, nullptr, 0, CMediaPlayer::kStopped, nullptr},
        {"forward with 950 ms left", true, 9050, 10000, nullptr, 0, CMediaPlayer::kStopped, nullptr},
        {"forward with 951 ms left", true, 9049, 10000, nullptr, 1, CMediaPlayer::kPaused, "set_time(player#1, 9799)"},
        {"forward whose jump fails", true, 5000, 10000, "libvlc_media_player_set_time", 0, CMediaPlayer::kPlaying,
         nullptr},
    };
    // A backward step is 1250 ms and a forward step 750 ms, so 5000 gives 3750 or 5750. Backward
    // stops at 0 and returns 0 when already there. Forward returns 0 and stops the player when 950
    // ms or less remain, with 9050 of 10000 being the first such time.
    for (const auto& c : cases) {
        InitPlayer();
        libvlc2test_set_clock(player.m_pMediaPlayer, c.time, c.length);
        libvlc2test_set_state(player.m_pMediaPlayer, libvlc_Playing);
        player.m_nState = CMediaPlayer::kPlaying;
        // Pausing from kPlaying, while libvlc reports playing, puts every case in kPaused before
        // the step.
        ASSERT_TRUE(player.Pause());
        if (c.failing)
            libvlc2test_fail(c.failing, 1);
        EXPECT_EQ(c.forward ? player.StepForward() : player.StepBackward(), c.result) << c.name;
        EXPECT_EQ(player.GetState(), c.state) << c.name;
        const std::string log = VlcCallLog();
        if (c.setTime) {
            EXPECT_NE(log.find(c.setTime), std::string::npos) << c.name << "\n" << log;
        }
        player.Close();
    }
    InitPlayer();
    player.m_nState = CMediaPlayer::kPlaying;
    EXPECT_FALSE(player.StepForward()) << "only while paused";
    EXPECT_FALSE(player.StepBackward());
}

TEST_F(Mpeg4PlayerTest, StepForwardStopsWhenLibvlcIsNotPaused) {
    InitPlayer();
    libvlc2test_set_clock(player.m_pMediaPlayer, 9500, 10000);
    player.m_nState = CMediaPlayer::kPaused;
    libvlc2test_set_state(player.m_pMediaPlayer, libvlc_Ended);
    // With libvlc ended, StepForward fails. It stops the player only when within 950 ms of the
    // end: 9500 of 10000 stops it, while 2000 leaves it paused.
    EXPECT_FALSE(player.StepForward());
    EXPECT_EQ(player.GetState(), CMediaPlayer::kStopped) << "near the end";
    player.m_nState = CMediaPlayer::kPaused;
    libvlc2test_set_clock(player.m_pMediaPlayer, 2000, 10000);
    EXPECT_FALSE(player.StepForward());
    EXPECT_EQ(player.GetState(), CMediaPlayer::kPaused) << "far from the end";
}

TEST_F(Mpeg4PlayerTest, IsPlayingOverLibvlcStates) {
    InitPlayer();
    // The table fixes which of the ten libvlc states count as playing. GetVlcState passes the
    // state through, gives -1 on a failed query and 0 once the player is closed.
    const bool playing[] = {true, true, true, true, false, false, true, true, false, false};
    for (int state = 0; state <= 9; ++state) {
        libvlc2test_set_state(player.m_pMediaPlayer, static_cast<libvlc_state_t>(state));
        EXPECT_EQ(player.IsPlaying() != 0, playing[state]) << state;
        EXPECT_EQ(player.GetVlcState(), state);
    }
    libvlc2test_fail("libvlc_media_player_get_state", 1);
    EXPECT_FALSE(player.IsPlaying()) << "a failed query";
    libvlc2test_fail("libvlc_media_player_get_state", 1);
    EXPECT_EQ(player.GetVlcState(), -1);
    player.Close();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.GetVlcState(), 0);
}

TEST_F(Mpeg4PlayerTest, PositionInFrames) {
    InitPlayer();
    const struct {
        unsigned frameCount;
        long long time, length;
        int frame;
    } cases[] = {
        {100, 5000, 10000, 50},
        {100, 5001, 10000, 51},  // raised to the next frame
        {100, 0, 10000, 0},
        {100, 5000, 0, 0},                     // no length
        {0xFFFFFFFFu, 10000, 10000, INT_MAX},  // saturated, not overflowed
        {3, 1, 0x80000001LL, 0},               // a length past 31 bits reads negative
    };
    // GetPosition(1) is time times frameCount over length, rounded up: 5001 ms of 10000 at 100
    // frames is 50.01, giving 51. A zero length gives 0, a product past int saturates at INT_MAX,
    // and a length over 31 bits reads as negative and gives 0. GetPosition(0) returns the frame
    // count and kind 2 gives 0.
    for (const auto& c : cases) {
        record.frameCount = c.frameCount;
        libvlc2test_set_clock(player.m_pMediaPlayer, c.time, c.length);
        EXPECT_EQ(player.GetPosition(1), c.frame) << c.frameCount << " " << c.time << " " << c.length;
        EXPECT_EQ(player.GetPosition(0), static_cast<int>(c.frameCount));
        EXPECT_EQ(player.GetPosition(2), 0);
    }
}

TEST_F(Mpeg4PlayerTest, RateVolumeAndMuteConversions) {
    InitPlayer();
    const struct {
        int rate;
        const char* speed;
        int stored;
    } rates[] = {{-4, "0.25", -4}, {0, "1", 1}, {1, "1", 1}, {3, "3", 3}, {-2, "0.5", -2}};
    for (const auto& r : rates) {
        libvlc2test_reset();
        EXPECT_TRUE(player.SetRate(r.rate));
        EXPECT_EQ(player.m_nRate, r.stored);
        EXPECT_EQ(VlcCallLog(), std::string("libvlc_media_player_set_rate(player#1, ") + r.speed + ")\n");
    }
    libvlc2test_reset();
    EXPECT_TRUE(player.SetVolume(100));
    EXPECT_TRUE(player.SetVolume(0));
    EXPECT_FALSE(player.SetVolume(101)) << "beyond what libvlc takes";
    // The volume is doubled for libvlc, so 100 gives 200. 101 is still sent, as 202, and SetVolume
    // returns 0 because the library refuses it.
    EXPECT_EQ(VlcCallLog(), "libvlc_audio_set_volume(instance#1, 200)\nlibvlc_audio_set_volume(instance#1, 0)\n"
                            "libvlc_audio_set_volume(instance#1, 202)\n");

    const struct {
        BOOL mute;
        bool readFails;
        bool setFails;
        BOOL result;
        bool sets;
    } mutes[] = {
        {1, false, false, 1, true},   // off to on
        {1, false, false, 1, false},  // already on
        {0, true, false, 1, true},    // unreadable: the last request (on) stands
        {0, true, false, 1, false},   // unreadable, last request off
        {1, false, true, 0, true},    // setting fails
    };
    // The rows run in order on one player, each starting from the mute state the one before it
    // left. m_bLastMute always takes the request, even when setting fails. libvlc_audio_set_mute
    // is called only when the request differs from the current state; if that state cannot be
    // read, the previous request stands in for it.
    for (const auto& m : mutes) {
        libvlc2test_reset();
        if (m.readFails)
            libvlc2test_fail("libvlc_audio_get_mute", 1);
        if (m.setFails)
            libvlc2test_fail("libvlc_audio_set_mute", 1);
        EXPECT_EQ(player.SetMute(m.mute), m.result);
        EXPECT_EQ(player.m_bLastMute, m.mute);
        EXPECT_EQ(VlcCallLog().find("libvlc_audio_set_mute") != std::string::npos, m.sets) << VlcCallLog();
    }
}

TEST_F(Mpeg4PlayerTest, ZoomAndPanWaitForThePictureSize) {
    InitPlayer();
    player.m_rcCrop = {0, 0, 0, 0};
    // libvlc still reports a size of 0, so zoom and pan fail without touching the render rect or
    // the crop.
    EXPECT_FALSE(player.SetZoom(10)) << "size still 0";
    EXPECT_FALSE(player.Pan(4, 4));
    EXPECT_EQ(VlcCallLog().find("render_rect"), std::string::npos);
    EXPECT_EQ(player.m_rcCrop.right, 0);

    libvlc2test_set_video_size(player.m_pMediaPlayer, 640, 480);
    libvlc2test_reset();
    EXPECT_TRUE(player.SetZoom(10));
    EXPECT_TRUE(player.Pan(20, -10));
    EXPECT_TRUE(player.SetZoom(0));
    // The size is read once and then kept, so later calls query neither width nor height. The pan
    // of 20 and -10 moves the crop from 160, 120 to 140, 130.
    EXPECT_EQ(VlcCallLog(), "libvlc_video_get_width(player#1)\nlibvlc_video_get_height(player#1)\n"
                            "libvlc_media_player_set_render_rect(player#1, 160, 120, 480, 360)\n"
                            "libvlc_media_player_set_render_rect(player#1, 140, 130, 460, 370)\n"
                            "libvlc_media_player_set_render_rect(player#1, 0, 0, 640, 480)\n");

    libvlc2test_fail("libvlc_media_player_set_render_rect", 1);
    // If setting the render rect fails, Pan returns 0.
    EXPECT_FALSE(player.Pan(2, 2));
    CMpeg4Player other;
    ASSERT_TRUE(other.Init(owner.handle(), kVideoRect, L"", &record));
    libvlc2test_fail("libvlc_video_get_height", 1);
    // A fresh player that cannot read the height has no size and cannot zoom.
    EXPECT_FALSE(other.SetZoom(10));
}

TEST_F(Mpeg4PlayerTest, WithoutAMediaPlayerOperationsReturnZero) {
    // Before Init, every operation returns 0, and no libvlc call is made.
    EXPECT_FALSE(player.Play());
    EXPECT_FALSE(player.Stop());
    EXPECT_FALSE(player.Pause());
    EXPECT_FALSE(player.Seek(1));
    EXPECT_FALSE(player.SetRate(2));
    EXPECT_FALSE(player.SetVolume(50));
    EXPECT_FALSE(player.SetMute(1));
    EXPECT_FALSE(player.SetZoom(2));
    EXPECT_FALSE(player.Pan(2, 2));
    EXPECT_FALSE(player.SetRect(0, 0, 10, 10));
    EXPECT_FALSE(player.Show(1));
    EXPECT_FALSE(player.Snapshot());
    EXPECT_EQ(player.GetPosition(1), 0);
    EXPECT_EQ(VlcCallLog(), "");
}

TEST_F(Mpeg4PlayerTest, NoLogLineCarriesTheCookie) {
    ScratchSettings settings;
    // Both markers are set, so the control log and libvlc's own file are both written, and the
    // test then checks that neither contains the cookie value.
    settings.addMarker(L"debug");
    settings.addMarker(L"plugins.debug");
    StartControlLog("VGMultiEvent");
    // The flag the fixture cleared has been set from the marker file read while the log started.
    ASSERT_TRUE(g_bPluginsDebug);
    g_nPlayerMode = 2;
    // With event ID 0 in mode 2, libvlc's file is named Plugins_MEP_000.log.
    record.eventID = 0;
    {
        CMpeg4Player failing;
        libvlc2test_fail("libvlc_media_new", 1);
        EXPECT_FALSE(failing.Init(owner.handle(), kVideoRect, L"http://127.0.0.1:1/e.cgi?cookie=s3cret&x=1", &record));
    }
    CMpeg4Player logged;
    ASSERT_TRUE(logged.Init(owner.handle(), kVideoRect, L"http://127.0.0.1:1/e.cgi?cookie=s3cret&x=2", &record));
    record.url = L"http://127.0.0.1:1/e.cgi?eventId=3&cookie=s3cret";
    EXPECT_TRUE(logged.SetSource(&record));
    logged.Close();
    StopDebugLog();

    const auto messages =
        ScratchSettings::logMessages(settings.settingsFolder() / L"Logs" / L"VeltSurv_VGMultiEvent.log");
    const auto find = [&](const std::string& text) {
        for (const std::string& message : messages) {
            if (message.find(text) != std::string::npos)
                return true;
        }
        return false;
    };
    // The failure line prints the URL with the cookie's value removed.
    EXPECT_TRUE(find("[CMpeg4Player] ID=0, libvlc_media_new failure: http://127.0.0.1:1/e.cgi?cookie=&x=1."));
    EXPECT_TRUE(find("[CMpeg4Player] ID=0, prepare to do libvlc_new."));
    EXPECT_TRUE(find("[CMpeg4Player] ID=0, finish doing libvlc_media_player_set_drawable."));
    EXPECT_TRUE(find("[CMpeg4Player] ID=0, prepare to do SetSource()."));
    EXPECT_FALSE(find("s3cret"));

    const std::string libvlcLog =
        ScratchSettings::readLines(settings.settingsFolder() / L"Logs" / L"Plugins_MEP_000.log").empty() ? ""
                                                                                                         : "written";
    EXPECT_EQ(libvlcLog, "written") << "libvlc keeps its own log with the marker";
    for (const std::string& line :
         ScratchSettings::readLines(settings.settingsFolder() / L"Logs" / L"Plugins_MEP_000.log"))
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}
