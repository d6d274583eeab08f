/*
 * Tests the bodies CMediaPlayer gives its subclasses: zoom and pan, which reshape m_rcCrop inside
 * the source size, and the default state, rate, owner and drawing methods. It also checks a new
 * CEventInfo record. BasePlayer stubs every pure operation so that the base class can be
 * instantiated.
 */
#include "player/media_player.h"

#include <gtest/gtest.h>

namespace {

// Only the base bodies matter here; the pure operations do nothing.
class BasePlayer : public CMediaPlayer {
public:
    BOOL Init(HWND, RECT, const wchar_t*, CEventInfo*) override { return 1; }
    BOOL Close() override { return 1; }
    BOOL Play() override { return 1; }
    BOOL Pause() override { return 1; }
    BOOL StepBackward() override { return 1; }
    BOOL StepForward() override { return 1; }
    BOOL Seek(unsigned int) override { return 1; }
    BOOL Snapshot() override { return 1; }
    int GetPosition(int) override { return 0; }
    BOOL SetRect(int, int, int, int) override { return 1; }
    BOOL Show(BOOL) override { return 1; }
    BOOL SetVolume(int) override { return 1; }
    BOOL SetMute(BOOL) override { return 1; }
    BOOL SetSource(CEventInfo*) override { return 1; }
};

struct Crop {
    LONG left, top, right, bottom;
    bool operator==(const Crop&) const = default;
};

Crop CropOf(const CMediaPlayer& player) {
    return {player.m_rcCrop.left, player.m_rcCrop.top, player.m_rcCrop.right, player.m_rcCrop.bottom};
}

void PrintTo(const Crop& c, std::ostream* os) {
    *os << "(" << c.left << "," << c.top << "," << c.right << "," << c.bottom << ")";
}

}  // namespace

TEST(CMediaPlayerTest, ZoomKeepsTheCentreInsideTheSourceWithEvenCorners) {
    struct Case {
        const char* name;
        int width, height;
        Crop before;
        int level;
        double factor;
        Crop after;
    };
    // Levels of 1 or less give factor 1, and a higher level n gives 1 + n/10, so 2, 5 and 10 give
    // 1.2, 1.5 and 2. At 1.2 on 640 by 480 the crop is about 533 by 400 around the centre; the odd
    // width and start are made even, giving 54 to 588. A crop that would leave the source is
    // pushed back inside. An odd source such as 101 by 75 becomes 102 by 76, and a zero size
    // leaves an empty crop.
    const Case cases[] = {
        {"level 0 shows the full source", 640, 480, {0, 0, 640, 480}, 0, 1.0, {0, 0, 640, 480}},
        {"level 1 is level 0", 640, 480, {160, 120, 480, 360}, 1, 1.0, {0, 0, 640, 480}},
        {"negative levels are level 0", 640, 480, {0, 0, 640, 480}, -4, 1.0, {0, 0, 640, 480}},
        {"level 10 halves around the centre", 640, 480, {0, 0, 640, 480}, 10, 2.0, {160, 120, 480, 360}},
        {"level 2 is 1.2, odd sizes and starts made even", 640, 480, {0, 0, 640, 480}, 2, 1.2, {54, 40, 588, 440}},
        {"near the top-left corner", 640, 480, {0, 0, 100, 100}, 10, 2.0, {0, 0, 320, 240}},
        {"near the bottom-right corner", 640, 480, {540, 380, 640, 480}, 10, 2.0, {320, 240, 640, 480}},
        {"odd source grows one past its edge", 101, 75, {0, 0, 0, 0}, 0, 1.0, {0, 0, 102, 76}},
        {"unknown source size", 0, 0, {10, 10, 50, 50}, 10, 2.0, {0, 0, 0, 0}},
        {"unknown source size from the origin", 0, 0, {0, 0, 0, 0}, 5, 1.5, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BasePlayer player;
        player.m_nSourceWidth = c.width;
        player.m_nSourceHeight = c.height;
        player.m_rcCrop = {c.before.left, c.before.top, c.before.right, c.before.bottom};
        EXPECT_TRUE(player.SetZoom(c.level));
        EXPECT_DOUBLE_EQ(c.factor, player.m_dZoomFactor);
        EXPECT_EQ(c.after, CropOf(player));
    }
}

TEST(CMediaPlayerTest, PanMovesTheCropAgainstTheDragPerAxis) {
    struct Case {
        const char* name;
        int dx, dy;
        Crop after;
    };
    const Crop start{160, 120, 480, 360};  // source 640 x 480
    // The crop moves by minus the drag, rounded down to an even step: 1 moves it -2, -1 does not
    // move it, 3 moves it -4, and -3 moves it +2. If a move would leave the 640 by 480 source,
    // that axis stays put while the other axis still moves; landing exactly on an edge is allowed.
    const Case cases[] = {
        {"drag right moves the crop left", 10, 0, {150, 120, 470, 360}},
        {"drag up moves the crop down", 0, -20, {160, 140, 480, 380}},
        {"one pixel moves two", 1, 0, {158, 120, 478, 360}},
        {"minus one pixel does not move", -1, -1, {160, 120, 480, 360}},
        {"odd steps round toward positive", 3, -3, {156, 122, 476, 362}},
        {"blocked axis stays, the other moves", 200, 10, {160, 110, 480, 350}},
        {"past the far edge stays", -200, -200, {160, 120, 480, 360}},
        {"exactly to both edges", 160, -120, {0, 240, 320, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BasePlayer player;
        player.m_nSourceWidth = 640;
        player.m_nSourceHeight = 480;
        player.m_rcCrop = {start.left, start.top, start.right, start.bottom};
        EXPECT_TRUE(player.Pan(c.dx, c.dy));
        EXPECT_EQ(c.after, CropOf(player));
    }
}

TEST(CMediaPlayerTest, BaseBodiesOfStateRateAndOwner) {
    BasePlayer player;
    // A new player starts in kNew with rate 1 and zoom factor 1.0.
    EXPECT_EQ(CMediaPlayer::kNew, player.GetState());
    EXPECT_EQ(1, player.m_nRate);
    EXPECT_EQ(1.0, player.m_dZoomFactor);

    HWND owner = GetDesktopWindow();
    // The base SetOwner stores the window and returns 0.
    EXPECT_EQ(0, player.SetOwner(owner));
    EXPECT_EQ(owner, player.m_hOwner);

    player.m_nState = CMediaPlayer::kPlaying;
    EXPECT_TRUE(player.IsPlaying());
    player.m_nState = CMediaPlayer::kPaused;
    EXPECT_FALSE(player.IsPlaying());
    // The base Stop changes only the state, to kStopped, and the base Draw simply succeeds.
    EXPECT_TRUE(player.Stop());
    EXPECT_EQ(CMediaPlayer::kStopped, player.GetState());
    EXPECT_TRUE(player.Draw());

    // Rate 0 is stored as 1; any other value, negatives included, is kept as given.
    const int rates[][2] = {{0, 1}, {1, 1}, {4, 4}, {-8, -8}};
    for (const auto& [given, stored] : rates) {
        EXPECT_TRUE(player.SetRate(given));
        EXPECT_EQ(stored, player.m_nRate);
    }
}

TEST(CEventInfoTest, NewRecordIsEmptyWithUnknownFrameCount) {
    CEventInfo info;
    // A new record reports an all-ones frame count, which the test name calls unknown.
    EXPECT_EQ(0xFFFFFFFFu, info.frameCount);
    EXPECT_EQ(0, info.mediaType);
    // The four fields are unsigned, so one sum of zero shows that all of them are zero.
    EXPECT_EQ(0u, info.startTime + info.endTime + info.startFrame + info.timeStamp);
    EXPECT_TRUE(info.ip.IsEmpty() && info.url.IsEmpty() && info.cookie.IsEmpty());
}
