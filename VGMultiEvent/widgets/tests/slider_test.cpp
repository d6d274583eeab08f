/*
 * Tests CBitmapSlider and its SliderScale arithmetic. The SliderScale cases check conversions
 * between pixels and positions with worked numbers. The fixture cases drive a live 84 × 18 slider
 * ranged 1 to 30 with mouse, key and dialog-code messages. They compare the notes posted to the
 * shared TestWindow, and the slider's position, capture, focus and painted pixels, with what the
 * arithmetic predicts.
 */
#include "bitmap_slider.h"
#include "test_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

const int kThumbCentreY = 9;  // the thumb's top is 2 in an 18-pixel channel

// A zoom-like slider: 84 x 18, the control's channel and thumb.
class SliderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window = new TestWindow; }
    static void TearDownTestSuite() { delete window; }

    void SetUp() override {
        // The control ID 2004 comes back as the wParam of every note, which is what Note builds.
        ASSERT_TRUE(slider.Create(L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(20, 20, 104, 38), window, 2004));
        ASSERT_TRUE(slider.SetBitmapChannel());
        ASSERT_TRUE(slider.SetBitmapThumb());
        slider.SetRange(1, 30);
        slider.SetPos(1);
        // Creating and positioning the slider may post notes, and taking them here leaves each
        // test only the notes its own input produces.
        window->TakePosted(WM_SLIDER_MOVING, WM_SLIDER_PRESSED);
    }
    // Without ReleaseCapture, a test that stops mid-drag would leave the capture with a destroyed
    // child while the suite's parent window lives on.
    void TearDown() override {
        ::ReleaseCapture();
        slider.DestroyWindow();
    }

    // Mouse messages carry client coordinates, and y is always the thumb's centre row, so only x
    // decides the pixel.
    void Press(int x) { slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, kThumbCentreY)); }
    void Move(int x) { slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, kThumbCentreY)); }
    void Release(int x) { slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, kThumbCentreY)); }
    // An lParam of 1 is a repeat count of one.
    void Key(UINT key) { slider.SendMessage(WM_KEYDOWN, key, 1); }
    // The range from WM_SLIDER_MOVING to WM_SLIDER_PRESSED also takes the WM_SLIDER_RELEASED notes
    // that the tests read back. This member shares its name with the Posted struct, which is why
    // the struct is written ::Posted in this class and in the tests.
    std::vector<Posted> Posted() { return window->TakePosted(WM_SLIDER_MOVING, WM_SLIDER_PRESSED); }
    ::Posted Note(UINT message, int position) { return ::Posted{message, 2004, position}; }

    static TestWindow* window;
    CBitmapSlider slider;
};

TestWindow* SliderTest::window = nullptr;

}  // namespace

TEST(SliderScaleTest, PixelsAndPositionsFollowTheControlsTruncations) {
    // The expected values follow centre = first centre + travel × (position − minimum) / (maximum
    // − minimum), truncated. Zoom has a travel of 84 − 13 = 71 and a first centre of 13 / 2 = 6,
    // so position 15 gives 6 + 994 / 29 → 40, and pixel 41 gives (41 − 6) / 71 × 29 + 1 = 15.3 →
    // 15.
    const SliderScale zoom{1, 30, 84, 13, 0, 0};
    const SliderScale volume{0, 100, 84, 13, 0, 0};
    const SliderScale margins{0, 10, 100, 10, 5, 15};
    struct Case {
        const char* what;
        std::function<int()> actual;
        int expected;
    } cases[] = {
        {"zoom 1: thumb's left edge", [&] { return zoom.PixelOfPosition(1) - 13 / 2; }, 0},
        {"zoom 30: thumb's left edge", [&] { return zoom.PixelOfPosition(30) - 13 / 2; }, 71},
        {"zoom 15: centre, 71 x 14 / 29 truncated", [&] { return zoom.PixelOfPosition(15); }, 40},
        {"zoom click at 77", [&] { return zoom.PositionOfPixel(77); }, 30},
        {"zoom click at 6", [&] { return zoom.PositionOfPixel(6); }, 1},
        {"zoom click at 41: trunc(35 / 71 x 29 + 1)", [&] { return zoom.PositionOfPixel(41); }, 15},
        {"zoom at 0: -1.45 truncates toward zero", [&] { return zoom.PositionOfPixel(0); }, -1},
        {"volume 50: centre", [&] { return volume.PixelOfPosition(50); }, 41},
        {"margins shift and shorten the travel", [&] { return margins.PixelOfPosition(10); }, 5 + 70 + 5},
        {"margins: position of the last pixel", [&] { return margins.PositionOfPixel(80); }, 10},
        {"pixel clamped to the travel's start", [&] { return zoom.ClampPixel(-4); }, 6},
        {"pixel clamped to the travel's end", [&] { return zoom.ClampPixel(90); }, 78},
        {"page up at 10 stops at 0", [&] { return volume.ClampPosition(10 - 20); }, 0},
        {"above the maximum", [&] { return volume.ClampPosition(130); }, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.actual()) << c.what;
}

TEST(SliderScaleTest, EmptyRangeOrTravelNeverDivides) {
    const SliderScale flat{7, 7, 84, 13, 0, 0};
    // When the minimum equals the maximum, every pixel maps to that position and the position maps
    // to the first centre, 6. When the width equals the thumb's width there is no travel, and
    // pixel 9 gives the minimum.
    EXPECT_EQ(7, flat.PositionOfPixel(50));
    EXPECT_EQ(6, flat.PixelOfPosition(7));
    EXPECT_EQ(7, flat.ClampPosition(-3));
    const SliderScale noTravel{0, 10, 13, 13, 0, 0};
    EXPECT_EQ(0, noTravel.PositionOfPixel(9));
}

TEST_F(SliderTest, ClicksSetThePositionsOfTheirPixels) {
    struct Case {
        int x;
        int position;
    } cases[] = {{77, 30}, {6, 1}, {41, 15}, {83, 30}, {0, 1}};
    // Clicks past either end still land on 30 and 1, because the control clamps, even though
    // PositionOfPixel(0) on its own gives -1.
    for (const Case& c : cases) {
        Press(c.x);
        Release(c.x);
        EXPECT_EQ(c.position, slider.GetPos()) << "click at " << c.x;
    }
}

TEST_F(SliderTest, MouseTellsTheParentAboutPressDragAndRelease) {
    Press(41);  // away from the thumb at 6: it jumps there first
    EXPECT_EQ((std::vector<::Posted>{Note(WM_SLIDER_MOVING, 15), Note(WM_SLIDER_PRESSED, 15)}), Posted());
    EXPECT_EQ(slider.m_hWnd, GetCapture());
    EXPECT_EQ(slider.m_hWnd, GetFocus());
    Release(41);
    EXPECT_EQ((std::vector<::Posted>{Note(WM_SLIDER_RELEASED, 15)}), Posted());
    EXPECT_EQ(nullptr, GetCapture());

    Press(42);  // on the thumb (centre 40): it keeps its grip and stays
    EXPECT_EQ((std::vector<::Posted>{Note(WM_SLIDER_PRESSED, 15)}), Posted());
    EXPECT_EQ(15, slider.GetPos());
    Move(42);  // no move of the thumb, no note
    EXPECT_TRUE(Posted().empty());
    Move(52);   // grip 2: centre 50 → trunc(44 / 71 x 29 + 1) = 18
    Move(53);   // centre 51 → 19
    Move(200);  // past the end: clamped to the last centre, 78
    EXPECT_EQ(
        (std::vector<::Posted>{Note(WM_SLIDER_MOVING, 18), Note(WM_SLIDER_MOVING, 19), Note(WM_SLIDER_MOVING, 30)}),
        Posted());
    Release(200);
    EXPECT_EQ((std::vector<::Posted>{Note(WM_SLIDER_RELEASED, 30)}), Posted());
    Move(10);  // no drag: nothing
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(30, slider.GetPos());
}

TEST_F(SliderTest, KeysMoveWithinTheRangeAndReportARelease) {
    slider.SetRange(0, 100);
    slider.SetPos(10);
    struct Case {
        UINT key;
        int position;
    } cases[] = {
        {VK_PRIOR, 0},  // 10 - 20 stops at the minimum
        {VK_NEXT, 20}, {VK_NEXT, 40}, {VK_END, 100}, {VK_RIGHT, 100},
        {VK_LEFT, 99}, {VK_UP, 98},   {VK_DOWN, 99}, {VK_HOME, 0},
    };
    // Page keys step by 20 and arrows by 1, while Home and End jump to the ends; left and up lower
    // the position, and right and down raise it. Each handled key posts exactly one release note,
    // even when the position stays put, as VK_RIGHT does at 100.
    for (const Case& c : cases) {
        Key(c.key);
        EXPECT_EQ((std::vector<::Posted>{Note(WM_SLIDER_RELEASED, c.position)}), Posted()) << "key " << c.key;
        EXPECT_EQ(c.position, slider.GetPos());
    }
    Key('A');
    EXPECT_TRUE(Posted().empty()) << "other keys get the default handling";
}

TEST_F(SliderTest, DisabledSliderIgnoresInputAndKeepsItsPosition) {
    slider.SetPos(15);
    slider.Enable(FALSE);
    Press(70);
    Move(75);
    Release(75);
    Key(VK_END);
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(15, slider.GetPos());
    EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(SliderTest, DisablingDuringADragReleasesTheCapture) {
    Press(41);
    ASSERT_EQ(slider.m_hWnd, GetCapture());
    // Discards the press notes so that only what follows the disabling is checked.
    Posted();
    slider.Enable(FALSE);
    EXPECT_EQ(nullptr, GetCapture());
    EXPECT_FALSE(slider.IsDragging());
    Release(41);
    EXPECT_TRUE(Posted().empty()) << "the release of a disabled slider posts nothing";
}

TEST_F(SliderTest, AsksForEveryKeyUnlessTabIsDown) {
    BYTE keys[256] = {};
    ASSERT_TRUE(GetKeyboardState(keys));
    struct Case {
        bool tabDown;
        LRESULT expected;
    } cases[] = {{false, DLGC_WANTALLKEYS}, {true, DLGC_STATIC}};
    for (const Case& c : cases) {
        // Bit 0x80 of a key's entry marks the key as down. Starting from the real keyboard state
        // keeps every other key as it was.
        keys[VK_TAB] = c.tabDown ? 0x80 : 0;
        ASSERT_TRUE(SetKeyboardState(keys));
        EXPECT_EQ(c.expected, slider.SendMessage(WM_GETDLGCODE)) << "tab down: " << c.tabDown;
    }
    // The keyboard state belongs to the thread and outlives the test, so Tab is put back up.
    keys[VK_TAB] = 0;
    SetKeyboardState(keys);
}

TEST_F(SliderTest, ThumbShowsAtItsPositionAndNotWhenDisabled) {
    // Pixels of the pictures: the thumb's centre, and the channel where the
    // thumb is not.
    const COLORREF thumbCentre = ResourcePixel(IDB_SLIDER_THUMB, 6, 6);
    const COLORREF channelAt = ResourcePixel(IDB_SLIDER_CHANNEL, 70, kThumbCentreY);
    // The two sample pixels must differ, or a thumb and a bare channel would look the same.
    ASSERT_NE(thumbCentre, channelAt);
    struct Case {
        int position;
        int thumbCentreX;
    } cases[] = {{1, 6}, {30, 77}, {15, 40}};
    for (const Case& c : cases) {
        slider.SetPos(c.position);
        // The centres 6, 77 and 40 are the zoom scale's centres for positions 1, 30 and 15.
        EXPECT_EQ(thumbCentre, TestWindow::ScreenPixel(slider, c.thumbCentreX, kThumbCentreY)) << c.position;
    }
    slider.SetPos(1);
    EXPECT_EQ(channelAt, TestWindow::ScreenPixel(slider, 70, kThumbCentreY)) << "the old thumb is gone";
    slider.Enable(FALSE);
    EXPECT_EQ(ResourcePixel(IDB_SLIDER_CHANNEL, 6, kThumbCentreY), TestWindow::ScreenPixel(slider, 6, kThumbCentreY))
        << "a disabled slider shows its channel without a thumb";
}
