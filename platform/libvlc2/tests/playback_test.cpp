// libvlc2.dll playing event streams from the stand-in web server into a
// real window: the picture's colour tells which frame is shown.
#include "libvlc2/libvlc.h"
#include "libvlc2/libvlc_test.h"
#include "test_server.h"
#include "video_window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The query extras are appended after the cookie parameter, whose value the log test later
// searches for; RefusedPort can be passed in place of the server's port.
std::string EventAddress(const std::string& query, int port = test_server::Port()) {
    return "http://127.0.0.1:" + std::to_string(port) +
           "/surveillance/cgi/event.cgi?action=eventStream&eventId=7&cookie=s3cret&isCrossSite=0" + query;
}

// One instance and one media player for an address, painting into a window.
class Played {
public:
    // The log options are passed only when a file is given: argc 3 covers "--file-logging" and the
    // "--logfile=" option, otherwise only the program name. logOption must outlive libvlc_new
    // because argv points into it.
    explicit Played(const std::string& address, HWND window = nullptr, const char* logFile = nullptr) {
        std::string logOption = std::string("--logfile=") + (logFile ? logFile : "");
        const char* argv[] = {"IEXPLORE.EXE", "--file-logging", logOption.c_str()};
        instance = libvlc_new(logFile ? 3 : 1, argv, &ex);
        libvlc_media_t* media = libvlc_media_new(instance, address.c_str(), &ex);
        player = libvlc_media_player_new_from_media(media, &ex);
        libvlc_media_release(media);
        if (window)
            libvlc_media_player_set_drawable(player, window, &ex);
    }
    ~Played() {
        libvlc_media_player_release(player);  // without a stop first
        libvlc_release(instance);
    }
    int State() { return libvlc_media_player_get_state(player, &ex); }
    libvlc_time_t Time() { return libvlc_media_player_get_time(player, &ex); }

    libvlc_exception_t ex{};
    libvlc_instance_t* instance = nullptr;
    libvlc_media_player_t* player = nullptr;
};

}  // namespace

TEST(PlaybackTest, PaintsTheFramesInOrderUntilTheEnd) {
    VideoWindow window(160, 120);
    Played played(EventAddress("&fps=20&duration=1500"), window.handle());
    EXPECT_EQ(libvlc_video_get_width(played.player, &played.ex), 0) << "nothing decoded yet";
    libvlc_media_player_play(played.player, &played.ex);
    ASSERT_FALSE(libvlc_exception_raised(&played.ex));

    int last = -1;
    int distinct = 0;
    // Samples the window centre until the state is Ended; frame numbers must never decrease, and
    // each rise counts as one more distinct frame seen.
    ASSERT_TRUE(WaitFor([&] {
        const int frame = FrameOf(window.Centre());
        EXPECT_GE(frame, last) << "frames never go back";
        if (frame > last) {
            last = frame;
            ++distinct;
        }
        return played.State() == libvlc_Ended;
    }));
    // At 20 fps for 1500 ms the stream holds 30 frames, numbered 0 to 29, so the last one shown is
    // 29.
    EXPECT_EQ(last, 29);
    EXPECT_GE(distinct, 5) << "the picture advanced while playing";
    EXPECT_EQ(played.Time(), 1500);
    EXPECT_EQ(libvlc_media_player_get_length(played.player, &played.ex), 1500);
    // With no width or height in the query the decoded pictures are 64 x 48, not the 160 x 120
    // window's size.
    EXPECT_EQ(libvlc_video_get_width(played.player, &played.ex), 64);
    EXPECT_EQ(libvlc_video_get_height(played.player, &played.ex), 48);
}

TEST(PlaybackTest, PauseFreezesSeekJumpsAndSnapshotWritesTheShownPicture) {
    VideoWindow window(160, 120);
    Played played(EventAddress("&fps=10&duration=20000"), window.handle());
    libvlc_media_player_play(played.player, &played.ex);
    ASSERT_TRUE(WaitFor([&] { return FrameOf(window.Centre()) >= 2; }));

    libvlc_media_player_pause(played.player, &played.ex);
    EXPECT_EQ(played.State(), libvlc_Paused);
    // A condition that is never true turns WaitFor into a 150 ms sleep that keeps pumping
    // messages, letting the pause settle before the frame is recorded.
    WaitFor([] { return false; }, 150);
    const int frozen = FrameOf(window.Centre());
    const libvlc_time_t frozenTime = played.Time();
    // 400 ms later neither the painted frame nor the clock may have moved.
    WaitFor([] { return false; }, 400);
    EXPECT_EQ(FrameOf(window.Centre()), frozen);
    EXPECT_EQ(played.Time(), frozenTime);

    // A seek while paused shows the picture at the new position.
    libvlc_media_player_set_time(played.player, 12000, &played.ex);
    // At 10 fps, 12000 ms is frame 120.
    EXPECT_TRUE(WaitFor([&] { return FrameOf(window.Centre()) == 120; })) << FrameOf(window.Centre());
    const std::string path = test_server::Environment("WEBSERVER_REQUESTS") + "\\snapshot.jpg";
    libvlc_video_take_snapshot(played.player, path.c_str(), 0, 0, &played.ex);
    ASSERT_FALSE(libvlc_exception_raised(&played.ex));
    // The file must equal, byte for byte, a JPEG encoded from a solid 64 x 48 picture of frame
    // 120's colour.
    EXPECT_EQ(ReadWholeFileOrEmpty(path), EncodeSolidBlockJpeg(64, 48, [](int, int) { return FrameColour(120); }));

    // Backwards while playing: a new request, then on from there.
    libvlc_media_player_pause(played.player, &played.ex);
    libvlc_media_player_set_time(played.player, 5000, &played.ex);
    EXPECT_TRUE(WaitFor([&] {
        const int frame = FrameOf(window.Centre());
        // 5000 ms is frame 50; accepting 50 to 59 leaves a second of playback after the seek.
        return frame >= 50 && frame < 60;
    })) << FrameOf(window.Centre());
    EXPECT_EQ(played.State(), libvlc_Playing);
}

TEST(PlaybackTest, RenderRectangleShowsAPartOfThePicture) {
    VideoWindow window(160, 120);
    Played played(EventAddress("&fps=10&duration=20000&picture=quadrants&width=128&height=96"), window.handle());
    libvlc_media_player_play(played.player, &played.ex);
    // The window is 160 x 120; the picture 128 x 96 in four coloured quadrants.
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
    const struct {
        RECT source;
        POINT at;
        Rgb colour;
    } cases[] = {
        {{0, 0, 0, 0}, {40, 30}, red},  // an empty rectangle shows the whole picture
        {{0, 0, 0, 0}, {120, 90}, white},     {{0, 0, 64, 48}, {80, 60}, red},  // one quadrant fills the window
        {{64, 0, 128, 48}, {80, 60}, green},  {{0, 48, 64, 96}, {80, 60}, blue},
        {{64, 48, 128, 96}, {80, 60}, white}, {{32, 24, 96, 72}, {40, 30}, red},  // the middle, magnified
        {{32, 24, 96, 72}, {120, 30}, green},
    };
    // An empty rectangle scales the whole 128 x 96 picture to the 160 x 120 window, so 40,30 lands
    // in the red top-left quadrant and 120,90 in the white one. A 64 x 48 source is magnified 2.5
    // times: for the middle rectangle, window point 120,30 maps to source 32 + 48 = 80, 24 + 12 =
    // 36, which is in the green top-right quadrant.
    for (const auto& c : cases) {
        libvlc_media_player_set_render_rect(played.player, c.source.left, c.source.top, c.source.right, c.source.bottom,
                                            &played.ex);
        EXPECT_TRUE(WaitFor([&] {
            const Rgb shown = window.Pixel(c.at.x, c.at.y);
            // Each channel may differ by less than 24, which leaves room for decoding and scaling
            // error.
            return std::abs(shown.red - c.colour.red) < 24 && std::abs(shown.green - c.colour.green) < 24 &&
                   std::abs(shown.blue - c.colour.blue) < 24;
        })) << c.source.left
            << "," << c.source.top << " at " << c.at.x << "," << c.at.y;
    }
}

TEST(PlaybackTest, FailuresEndInTheErrorState) {
    const struct {
        const char* name;
        std::string address;
        int framesFirst;  // pictures shown before the failure
    } cases[] = {
        {"a refused connection", EventAddress("", test_server::RefusedPort()), 0},
        {"closed without an answer", EventAddress("&fault=refuse"), 0},
        {"not an event stream", EventAddress("&fault=garbage"), 0},
        {"HTTP error", EventAddress("&status=404"), 0},
        {"closed mid-stream", EventAddress("&fps=50&fault=close&after=3"), 3},
        {"a bad picture", EventAddress("&fps=50&fault=bad_picture&after=2"), 2},
        {"not an http address", "file:///C:/windows/win.ini", 0},
    };
    // Each failure must show only as the Error state, since play itself raises nothing. The width
    // is nonzero exactly when pictures were decoded before the failure, even with no window to
    // paint into.
    for (const auto& c : cases) {
        Played played(c.address);
        libvlc_media_player_play(played.player, &played.ex);
        EXPECT_FALSE(libvlc_exception_raised(&played.ex)) << c.name;
        EXPECT_TRUE(WaitFor([&] { return played.State() == libvlc_Error; })) << c.name << ": " << played.State();
        EXPECT_EQ(libvlc_video_get_width(played.player, &played.ex) != 0, c.framesFirst > 0) << c.name;
    }
}

TEST(PlaybackTest, ItsLogFileNeverCarriesTheCookie) {
    const std::string log = test_server::Environment("WEBSERVER_REQUESTS") + "\\libvlc2.log";
    {
        Played played(EventAddress("&fps=50&duration=200"), nullptr, log.c_str());
        libvlc_media_player_play(played.player, &played.ex);
        // The player and instance are released when the block ends, so the log file is read only
        // after both are gone.
        ASSERT_TRUE(WaitFor([&] { return played.State() == libvlc_Ended; }));
    }
    const std::string written = ReadWholeFileOrEmpty(log);
    // The address is logged with the cookie value removed and the next parameter intact, and the
    // end of the stream is logged in so many words.
    EXPECT_NE(written.find("cookie=&isCrossSite=0"), std::string::npos) << written;
    EXPECT_EQ(written.find("s3cret"), std::string::npos) << written;
    EXPECT_NE(written.find("end of the stream"), std::string::npos) << written;
}
