/*
 * Tests CCustButton on one shared TestWindow: which of its four pictures it draws for each item
 * state and hover, that Prepare makes a play button owner-drawn and cuts its window region to its
 * non-red parts, that drawing after Prepare leaves red pixels unpainted, and that hints make a
 * single tooltip tool. Drawn calls DrawItem directly on an off-screen canvas, so the drawing
 * checks do not depend on what the screen shows.
 */
#include "cust_button.h"
#include "mfc/bitmap.h"
#include "test_window.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The control's play button (red corners) and stop button (opaque).
const UINT kPlay[] = {209, 208, 210, 209};
// The table below reads the pictures as normal, hover, pressed and disabled, in that order.
const UINT kStop[] = {212, 211, 213, 214};
// 33 x 34 pixels, the play button's size in the gallery.
const CRect kPlayPlace(50, 50, 83, 84);

class CustButtonTest : public ::testing::Test {
protected:
    // One window serves every test in the suite; it is created before the first test and deleted
    // after the last.
    static void SetUpTestSuite() { window = new TestWindow; }
    static void TearDownTestSuite() { delete window; }

    // The picture a button draws for an item state, read at (x, y).
    static COLORREF Drawn(CCustButton& button, UINT itemState, int x, int y) {
        // The screen DC is needed only to make a compatible DC and bitmap, and it is released
        // right after.
        CDC screen;
        screen.Attach(GetDC(nullptr));
        CDC dc;
        dc.CreateCompatibleDC(&screen);
        CBitmap canvas;
        canvas.CreateCompatibleBitmap(&screen, 100, 40);
        ReleaseDC(nullptr, screen.Detach());
        CBitmap* old = dc.SelectObject(&canvas);
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.itemState = itemState;
        item.hwndItem = button;
        item.hDC = dc;
        // The item rectangle is the whole 100 x 40 canvas, larger than the button.
        item.rcItem = CRect(0, 0, 100, 40);
        // DrawItem is called directly rather than through WM_DRAWITEM.
        button.DrawItem(&item);
        COLORREF colour = dc.GetPixel(x, y);
        dc.SelectObject(old);
        return colour;
    }

    static TestWindow* window;
};

TestWindow* CustButtonTest::window = nullptr;

}  // namespace

TEST_F(CustButtonTest, PictureFollowsTheItemStateBeforeTheHover) {
    CCustButton stop;
    ASSERT_TRUE(stop.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(120, 10, 153, 43), window, 1004));
    stop.SetBitmaps(kStop[0], kStop[1], kStop[2], kStop[3]);
    const int x = 16;
    const int y = 6;  // on the button's ring, where every state has its own shade
    std::set<COLORREF> distinct;
    for (UINT id : kStop)
        distinct.insert(ResourcePixel(id, x, y));
    // If any two pictures matched at this pixel, a wrong picture could pass, so all four must
    // differ.
    ASSERT_EQ(4u, distinct.size());

    struct Case {
        const char* what;
        bool hover;
        UINT itemState;
        UINT picture;
    } cases[] = {
        {"normal", false, 0, kStop[0]},
        {"focus draws nothing extra", false, ODS_FOCUS, kStop[0]},
        {"pressed", false, ODS_SELECTED, kStop[2]},
        {"disabled", false, ODS_DISABLED, kStop[3]},
        {"hover", true, 0, kStop[1]},
        {"pressed beats hover", true, ODS_SELECTED, kStop[2]},
        {"disabled beats hover", true, ODS_DISABLED, kStop[3]},
        {"disabled beats pressed", false, ODS_DISABLED | ODS_SELECTED, kStop[3]},
    };
    for (const Case& c : cases) {
        // SendMessage runs synchronously, so the hover state is set before Drawn reads the
        // picture.
        if (c.hover)
            stop.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        else
            stop.SendMessage(WM_MOUSELEAVE);
        EXPECT_EQ(ResourcePixel(c.picture, x, y), Drawn(stop, c.itemState, x, y)) << c.what;
    }
    EXPECT_EQ(1, stop.SendMessage(WM_MOUSELEAVE)) << "the leave handler answers 1";
}

TEST_F(CustButtonTest, PreparedPlayButtonIsCutToItsPicture) {
    CCustButton play;
    ASSERT_TRUE(play.Create(L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, kPlayPlace, window, 1002));
    play.SetBitmaps(kPlay[0], kPlay[1], kPlay[2], kPlay[3]);
    play.Prepare();
    // Prepare turned the BS_PUSHBUTTON into an owner-drawn button; BS_TYPEMASK isolates the type
    // bits.
    EXPECT_EQ(static_cast<DWORD>(BS_OWNERDRAW), play.GetStyle() & BS_TYPEMASK);
    ASSERT_EQ(RGB(255, 0, 0), ResourcePixel(kPlay[0], 1, 1)) << "the play picture's corner is red";

    // The red corner belongs to the window below; the middle to the button.
    // (The window's region decides the hit test; other test programs' windows
    // may share this screen, so the region is asked directly.)
    POINT corner{kPlayPlace.left + 1, kPlayPlace.top + 1};
    POINT middle{kPlayPlace.left + 16, kPlayPlace.top + 17};
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn returns ERROR when the window has no region, so this also checks that Prepare
    // set one; its coordinates are relative to the button's top-left, matching corner and middle.
    ASSERT_NE(ERROR, GetWindowRgn(play, shape));
    EXPECT_FALSE(PtInRegion(shape, 1, 1));
    EXPECT_TRUE(PtInRegion(shape, 16, 17));
    DeleteObject(shape);

    // On screen: the parent's colour through the red parts, the picture elsewhere.
    EXPECT_EQ(TestWindow::kBackground, TestWindow::ScreenPixel(*window, corner.x, corner.y));
    EXPECT_EQ(ResourcePixel(kPlay[0], 16, 17), TestWindow::ScreenPixel(*window, middle.x, middle.y));
}

TEST_F(CustButtonTest, TransparentDrawingLeavesRedPixelsUnpainted) {
    CCustButton play;
    // Not visible, so only Drawn paints this button.
    ASSERT_TRUE(play.Create(L"", WS_CHILD | BS_OWNERDRAW, CRect(0, 0, 33, 34), window, 1002));
    play.SetBitmaps(kPlay[0], kPlay[1], kPlay[2], kPlay[3]);
    EXPECT_EQ(RGB(255, 0, 0), Drawn(play, 0, 1, 1)) << "before Prepare red is drawn";
    play.Prepare();
    EXPECT_EQ(RGB(0, 0, 0), Drawn(play, 0, 1, 1)) << "after it the canvas shows";
}

TEST_F(CustButtonTest, HintIsTheButtonsTooltip) {
    CCustButton snapshot;
    ASSERT_TRUE(snapshot.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(200, 10, 289, 44), window, 1005));
    // The tooltip window does not exist until the first SetHint.
    EXPECT_EQ(nullptr, snapshot.Hint().m_hWnd) << "no tooltip before the first hint";
    // The second hint replaces the first one's text instead of adding a tool, as the count of 1
    // below checks.
    for (const wchar_t* text : {L"Snapshot", L"Take a snapshot"}) {
        snapshot.SetHint(text);
        CString shown;
        snapshot.Hint().GetText(shown, &snapshot);
        EXPECT_STREQ(text, shown.GetString());
    }
    EXPECT_EQ(1, snapshot.Hint().GetToolCount());
}
