// The library's calls without a stream: exception records, start options,
// references, the test exports.
#include "libvlc2/libvlc.h"
#include "libvlc2/libvlc_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sixteen start arguments in the order a player passes them, program name first; the first case
// below takes the first twelve, which end at "--vout=direct3d".
const std::vector<const char*> kPlayerArguments = {"IEXPLORE.EXE",
                                                   "-I",
                                                   "dummy",
                                                   "--no-one-instance",
                                                   "--no-video-title-show",
                                                   "--no-osd",
                                                   "--no-stats",
                                                   "--volume=1",
                                                   "--no-snapshot-preview",
                                                   "--aspect-ratio=4:3",
                                                   "--plugin-path=C:\\windows\\system32\\Plugins2",
                                                   "--vout=direct3d",
                                                   "--file-logging",
                                                   "-vvv",
                                                   "--extraintf=logger",
                                                   "--logfile=C:\\x.log"};

class LibvlcTest : public ::testing::Test {
protected:
    // The exact-log test below relies on the reset at the start: it expects the log to begin with
    // its own libvlc_new and the handles to be numbered from #1.
    void SetUp() override { libvlc2test_reset(); }
    void TearDown() override { libvlc2test_reset(); }

    // A player of the address in a new instance (kept in `playerInstance`), the
    // media already released, as the page's player makes one.
    libvlc_media_player_t* NewPlayer(const char* address) {
        // Only the program name is passed, which the start-option test shows is accepted.
        const char* argv[] = {"IEXPLORE.EXE"};
        playerInstance = libvlc_new(1, argv, &ex);
        libvlc_media_t* media = libvlc_media_new(playerInstance, address, &ex);
        libvlc_media_player_t* player = libvlc_media_player_new_from_media(media, &ex);
        // The media is released as soon as the player exists, so the player must keep whatever it
        // needs from it; the caller releases both the player and playerInstance.
        libvlc_media_release(media);
        return player;
    }

    // One record is shared by every call and each call overwrites it, so a check reads only the
    // outcome of the call just made.
    libvlc_exception_t ex{};
    libvlc_instance_t* playerInstance = nullptr;
};

}  // namespace

TEST_F(LibvlcTest, StartOptionsAreCheckedAndCopied) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        bool accepted;
    } cases[] = {
        {"the player's twelve", {kPlayerArguments.begin(), kPlayerArguments.begin() + 12}, true},
        {"the player's sixteen", {kPlayerArguments.begin(), kPlayerArguments.end()}, true},
        {"the program name alone", {"IEXPLORE.EXE"}, true},
        {"no arguments", {}, false},
        {"an unknown option", {"IEXPLORE.EXE", "--no-such-thing"}, false},
        {"-I without its interface", {"IEXPLORE.EXE", "-I"}, false},
    };
    // Each argument is copied to the heap and freed right after libvlc_new, so an instance that
    // kept the pointers instead of its own copies would fail in the media call below.
    for (const auto& c : cases) {
        std::vector<char*> argv;
        for (const std::string& argument : c.arguments)
            argv.push_back(_strdup(argument.c_str()));
        libvlc_instance_t* instance = libvlc_new(static_cast<int>(argv.size()), argv.data(), &ex);
        for (char* argument : argv)
            free(argument);
        // The two outcomes must agree: a non-null instance goes with no exception, a null one with
        // a raised exception.
        EXPECT_EQ(instance != nullptr, c.accepted) << c.name;
        EXPECT_EQ(libvlc_exception_raised(&ex) != 0, !c.accepted) << c.name;
        if (instance) {
            // The strings were freed above: the media below still works.
            libvlc_media_t* media = libvlc_media_new(instance, "", &ex);
            EXPECT_NE(media, nullptr) << c.name;
            libvlc_media_release(media);
            libvlc_release(instance);
        }
    }
    // The call log line gives the count and then each argument in order; this finds the
    // sixteen-argument case with its opening arguments.
    EXPECT_NE(VlcCallLog().find("libvlc_new(16, IEXPLORE.EXE, -I, dummy, --no-one-instance"), std::string::npos);
}

TEST_F(LibvlcTest, AFailureIsReportedByItsOwnCallOnly) {
    const char* argv[] = {"IEXPLORE.EXE"};
    libvlc_instance_t* instance = libvlc_new(1, argv, &ex);
    ASSERT_NE(instance, nullptr);
    libvlc_media_t* media = libvlc_media_new(instance, "", &ex);
    libvlc_media_player_t* player = libvlc_media_player_new_from_media(media, &ex);
    libvlc_media_release(media);
    ASSERT_NE(player, nullptr);

    // The next two pause calls are scripted to fail. The loop expects fail, fail, then two
    // successes, so each call uses up one of the count.
    libvlc2test_fail("libvlc_media_player_pause", 2);
    for (const bool fails : {true, true, false, false}) {
        libvlc_media_player_pause(player, &ex);
        EXPECT_EQ(libvlc_exception_raised(&ex) != 0, fails);
    }
    // Rate 0 is refused by its own check, not by the script, and the following valid call clears
    // the raised record.
    libvlc_media_player_set_rate(player, 0.0f, &ex);
    EXPECT_TRUE(libvlc_exception_raised(&ex)) << "rate 0";
    libvlc_media_player_set_rate(player, 0.25f, &ex);
    EXPECT_FALSE(libvlc_exception_raised(&ex)) << "cleared by the next call";
    // 200 is accepted and 201 refused, so 200 is the top of the accepted volume range.
    libvlc_audio_set_volume(instance, 201, &ex);
    EXPECT_TRUE(libvlc_exception_raised(&ex));
    libvlc_audio_set_volume(instance, 200, &ex);
    EXPECT_FALSE(libvlc_exception_raised(&ex));

    // With -1 every call of the function fails until it is scripted again; 0 then stops the
    // failures, and the mute set below reads back as 1.
    libvlc2test_fail("libvlc_audio_get_mute", -1);
    for (int call = 0; call < 3; ++call) {
        libvlc_audio_get_mute(instance, &ex);
        EXPECT_TRUE(libvlc_exception_raised(&ex)) << "every call fails: " << call;
    }
    libvlc2test_fail("libvlc_audio_get_mute", 0);
    libvlc_audio_set_mute(instance, 1, &ex);
    EXPECT_EQ(libvlc_audio_get_mute(instance, &ex), 1);
    EXPECT_FALSE(libvlc_exception_raised(&ex));

    // A null player raises the exception rather than being used.
    libvlc_media_player_get_state(nullptr, &ex);
    EXPECT_TRUE(libvlc_exception_raised(&ex)) << "no media player";

    // The instance outlives its release while the player holds it.
    libvlc_release(instance);
    libvlc_audio_set_mute(instance, 0, &ex);
    // The player is released last, after the instance, which is the reverse of the teardown order
    // in the other tests.
    libvlc_media_player_release(player);
}

// The expected log shows the format: one call per line, handles written as kind#n and numbered per
// kind from 1, and the cookie value cut out of the media address.
TEST_F(LibvlcTest, CallLogNamesHandlesAndArgumentsInOrder) {
    const char* argv[] = {"IEXPLORE.EXE", "--no-osd"};
    libvlc_instance_t* instance = libvlc_new(2, argv, &ex);
    libvlc_media_t* media = libvlc_media_new(instance, "http://127.0.0.1:1/e?eventId=1&cookie=s3cret", &ex);
    libvlc_media_player_t* player = libvlc_media_player_new_from_media(media, &ex);
    libvlc_media_release(media);
    libvlc_media_player_set_time(player, 1500, &ex);
    libvlc_media_player_set_render_rect(player, 2, 4, 66, 52, &ex);
    libvlc_media_player_release(player);
    libvlc_release(instance);
    EXPECT_EQ(VlcCallLog(), "libvlc_new(2, IEXPLORE.EXE, --no-osd)\n"
                            "libvlc_media_new(instance#1, http://127.0.0.1:1/e?eventId=1&cookie=)\n"
                            "libvlc_media_player_new_from_media(media#1)\n"
                            "libvlc_media_release(media#1)\n"
                            "libvlc_media_player_set_time(player#1, 1500)\n"
                            "libvlc_media_player_set_render_rect(player#1, 2, 4, 66, 52)\n"
                            "libvlc_media_player_release(player#1)\n"
                            "libvlc_release(instance#1)\n");
}

TEST_F(LibvlcTest, TheCallLogKeepsOnlyTheNewestWholeLines) {
    libvlc_media_player_t* player = NewPlayer("http://127.0.0.1:1/e?eventId=1");
    // About four times the limit, as a page playing for some minutes logs.
    const int calls = 4 * LIBVLC2_CALL_LOG_LIMIT / 40;
    for (int time = 0; time < calls; ++time)
        libvlc_media_player_set_time(player, time, &ex);
    const std::string log = VlcCallLog();
    // After trimming, the log is within the limit yet still holds at least half of it, so trimming
    // never throws away everything older than the newest line.
    EXPECT_LE(log.size(), static_cast<size_t>(LIBVLC2_CALL_LOG_LIMIT));
    EXPECT_GE(log.size(), static_cast<size_t>(LIBVLC2_CALL_LOG_LIMIT / 2));
    // rfind from position 0 tests for a prefix: the first line must be whole, not a tail cut in
    // the middle.
    EXPECT_EQ(log.rfind("libvlc_media_player_set_time(player#1, ", 0), 0u) << "the log starts with a whole line";
    const std::string last = "libvlc_media_player_set_time(player#1, " + std::to_string(calls - 1) + ")\n";
    // The newest call, with time calls - 1, must close the log.
    EXPECT_EQ(log.substr(log.size() - last.size()), last);
    libvlc_media_player_release(player);
    libvlc_release(playerInstance);
}

TEST_F(LibvlcTest, ClockAndStatesSetByATest) {
    libvlc_media_player_t* player = NewPlayer("");

    EXPECT_EQ(libvlc_media_player_get_state(player, &ex), libvlc_NothingSpecial);
    EXPECT_EQ(libvlc_video_get_width(player, &ex), 0);
    // Play raises nothing even for an empty address; the failure shows only in the state.
    libvlc_media_player_play(player, &ex);
    EXPECT_FALSE(libvlc_exception_raised(&ex));
    EXPECT_EQ(libvlc_media_player_get_state(player, &ex), libvlc_Error) << "an empty address has nothing to play";

    libvlc2test_set_clock(player, 2500, 10000);
    EXPECT_EQ(libvlc_media_player_get_time(player, &ex), 2500);
    EXPECT_EQ(libvlc_media_player_get_length(player, &ex), 10000);
    // set_time clamps to 0..length: -5 becomes 0, 20000 becomes the 10000 length, and 700 stays
    // 700.
    for (const auto& [asked, clamped] : {std::pair<libvlc_time_t, libvlc_time_t>{-5, 0}, {20000, 10000}, {700, 700}}) {
        libvlc_media_player_set_time(player, asked, &ex);
        EXPECT_EQ(libvlc_media_player_get_time(player, &ex), clamped) << asked;
    }

    // Pause toggles: from Playing it gives Paused, and a second pause gives Playing again.
    libvlc2test_set_state(player, libvlc_Playing);
    libvlc_media_player_pause(player, &ex);
    EXPECT_EQ(libvlc_media_player_get_state(player, &ex), libvlc_Paused);
    libvlc_media_player_pause(player, &ex);
    EXPECT_EQ(libvlc_media_player_get_state(player, &ex), libvlc_Playing);
    const int queued[] = {1, 1, 4};
    // Queued states are returned one per get_state call, then the real state returns: 1, 1, 4, and
    // then 3, the Playing state set above.
    libvlc2test_queue_states(player, queued, 3);
    for (const int state : {1, 1, 4, 3})
        EXPECT_EQ(libvlc_media_player_get_state(player, &ex), state);
    libvlc_media_player_stop(player, &ex);
    EXPECT_EQ(libvlc_media_player_get_state(player, &ex), libvlc_Stopped);

    // The snapshot raises an exception because this player never showed a picture.
    libvlc_video_take_snapshot(player, "C:\\never.jpg", 0, 0, &ex);
    EXPECT_TRUE(libvlc_exception_raised(&ex)) << "no picture was shown";
    libvlc_media_player_release(player);
    libvlc_release(playerInstance);
}
