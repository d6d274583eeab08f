// A CMpeg4Player in a test window plays events from the stand-in web server
// through libvlc2.dll, as a view drives it: Init with no address, then
// SetSource and Play. The colour at the video window's centre tells the
// frame shown.
#include "mpeg4_fixture.h"
#include "player/snapshot_dialog.h"
#include "test_server.h"
#include "video_window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kVideoWidth = 160;
constexpr int kVideoHeight = 120;

std::wstring EventAddress(const std::string& query, int port = test_server::Port()) {
    const std::string address = "http://127.0.0.1:" + std::to_string(port) +
                                "/surveillance/cgi/event.cgi?action=eventStream&eventId=9&cookie=s3cret&isCrossSite=0" +
                                query;
    return std::wstring(address.begin(), address.end());
}

std::wstring g_snapshotPath;

BOOL AnswerWithSnapshotPath(OPENFILENAMEW* dialog) {
    wcsncpy(dialog->lpstrFile, g_snapshotPath.c_str(), dialog->nMaxFile - 1);
    return TRUE;
}

class Mpeg4PlayingTest : public ::testing::Test {
protected:
    // The owner takes a place of its own on the shared screen, picked by the
    // process id, so that test programs side by side rarely overlap.
    Mpeg4PlayingTest()
        : owner(static_cast<int>(GetCurrentProcessId() / 4 % 16) % 4 * kVideoWidth,
                static_cast<int>(GetCurrentProcessId() / 4 % 16) / 4 * kVideoHeight, kVideoWidth, kVideoHeight) {}

    void SetUp() override {
        SetWindowPos(owner.handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ASSERT_TRUE(player.Init(owner.handle(), {0, 0, kVideoWidth, kVideoHeight}, L"", &empty));
    }

    // Starts the event as a view does.
    void Start(const std::wstring& address, unsigned frameCount) {
        record.url = address.c_str();
        record.frameCount = frameCount;
        ASSERT_TRUE(player.SetSource(&record));
        ASSERT_TRUE(player.Play());
    }

    int ShownFrame() { return FrameOf(WindowCentre(player.m_hVideoWnd)); }

    OwnerWindow owner;
    CEventInfo empty;
    CEventInfo record;
    CMpeg4Player player;
};

}  // namespace

TEST_F(Mpeg4PlayingTest, PlaysPausesSeeksAndTakesASnapshot) {
    Start(EventAddress("&fps=10&duration=20000"), 200);
    ASSERT_TRUE(WaitFor([&] { return ShownFrame() >= 3; })) << ShownFrame();
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_GE(player.GetPosition(1), 3);

    ASSERT_TRUE(player.Pause());
    WaitFor([] { return false; }, 200);
    const int frozen = ShownFrame();
    WaitFor([] { return false; }, 500);
    EXPECT_EQ(ShownFrame(), frozen) << "pause freezes the picture";

    const std::string folder = test_server::Environment("WEBSERVER_REQUESTS");
    g_snapshotPath = std::wstring(folder.begin(), folder.end()) + L"\\shot.jpg";
    const SaveFileDialogRunner previous = SetSaveFileDialogRunner(&AnswerWithSnapshotPath);
    EXPECT_TRUE(player.Snapshot());
    SetSaveFileDialogRunner(previous);
    const std::string shot = ReadWholeFileOrEmpty(std::string(g_snapshotPath.begin(), g_snapshotPath.end()));
    EXPECT_EQ(shot, EncodeSolidBlockJpeg(64, 48, [&](int, int) { return FrameColour(frozen); }))
        << "the snapshot is the picture shown, frame " << frozen;

    // From pause, a seek resumes at the frame's colour: frame 150 of 200 in 20 s.
    ASSERT_TRUE(player.Seek(150));
    EXPECT_EQ(player.GetState(), CMediaPlayer::kPlaying);
    EXPECT_TRUE(WaitFor([&] { return ShownFrame() >= 150 && ShownFrame() < 160; })) << ShownFrame();
}

TEST_F(Mpeg4PlayingTest, ZoomShowsAQuadrant) {
    Start(EventAddress("&fps=10&duration=20000&picture=quadrants&width=128&height=96"), 200);
    ASSERT_TRUE(WaitFor([&] { return player.SetZoom(10) != 0; })) << "once the picture's size is known";
    EXPECT_EQ(player.m_nSourceWidth, 128);
    // Level 10 doubles: the middle of the picture fills the window, so a
    // point left of and above the centre shows the red top-left quadrant.
    EXPECT_TRUE(WaitFor([&] {
        const Rgb shown = WindowPixel(player.m_hVideoWnd, kVideoWidth / 4, kVideoHeight / 4);
        return shown.red > 230 && shown.green < 30 && shown.blue < 30;
    }));
    ASSERT_TRUE(player.Pan(-32, -24));  // dragging up and left shows the bottom-right quadrant
    EXPECT_TRUE(WaitFor([&] {
        const Rgb shown = WindowCentre(player.m_hVideoWnd);
        return shown.red > 230 && shown.green > 230 && shown.blue > 230;
    }));
}

TEST_F(Mpeg4PlayingTest, EndsAtTheStreamsEndAndFailsOnARefusedConnection) {
    Start(EventAddress("&fps=20&duration=600"), 12);
    EXPECT_TRUE(WaitFor([&] { return player.GetVlcState() == libvlc_Ended; })) << player.GetVlcState();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(ShownFrame(), 11) << "the last picture stays";

    Start(EventAddress("", test_server::RefusedPort()), 12);
    EXPECT_TRUE(WaitFor([&] { return player.GetVlcState() == libvlc_Error; })) << player.GetVlcState();
    EXPECT_FALSE(player.IsPlaying());
}
