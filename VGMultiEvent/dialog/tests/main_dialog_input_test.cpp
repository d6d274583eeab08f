#include "dialog_fixture.h"

#include <gtest/gtest.h>

namespace {

LPARAM At(int x, int y) {
    return MAKELPARAM(x, y);
}

// A point of the dialog's client area in screen coordinates, as the wheel
// message carries it.
LPARAM ScreenAt(CMainDialog& dialog, int x, int y) {
    POINT p{x, y};
    ClientToScreen(dialog, &p);
    return MAKELPARAM(p.x, p.y);
}

LRESULT Wheel(CMainDialog& dialog, short delta, int x, int y) {
    return dialog.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), ScreenAt(dialog, x, y));
}

CBitmapSlider& ZoomSlider(DialogFixture& f) {
    return *static_cast<CBitmapSlider*>(CWnd::FromHandlePermanent(*f.Child(IDC_ZOOM_SLIDER)));
}

void StartView(DialogFixture& f, int index, unsigned int startSeconds) {
    f.view(index).m_llViewTime = startSeconds * 1000ull;
    f.Tick(index);
    f.Tick(index);
    ASSERT_EQ(CEventView::kPlaying, f.view(index).m_nState.load());
}

}  // namespace

// Views of 320 x 240 without captions: view 0 at (15, 15, 335, 255), view 1
// at (338, 15, 658, 255), view 2 at (15, 258, 335, 498).

TEST(MainDialogInputTest, ClickSelectsAViewAndMovesTheSoundAndZoomToIt) {
    DialogFixture f;
    CMainDialog& dialog = f.dialog();
    EXPECT_EQ(50, f.view(0).m_nVolume.load());
    f.view(1).m_nZoom = 5;
    dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(400, 100));
    EXPECT_EQ(1, dialog.SelectedView());
    EXPECT_EQ(0, f.view(0).m_bSelected.load());
    EXPECT_EQ(1, f.view(1).m_bSelected.load());
    EXPECT_EQ(5, ZoomSlider(f).GetPos());
    // The volume thread mutes the old view and gives the new one the volume.
    EXPECT_TRUE(PumpUntil([&] { return f.view(0).m_nVolume == 0 && f.view(1).m_nVolume == 50; }, 2000));

    struct Case {
        const char* where;
        int x, y;
        int selected;
    };
    const Case cases[] = {
        {"between views 0 and 1", 336, 100, 1},
        {"on view 2's edge", 15, 300, 1},
        {"the panel", 700, 100, 1},
        {"inside view 2", 16, 300, 2},
        {"inside view 0's caption-less top", 100, 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(c.x, c.y));
        dialog.SendMessage(WM_LBUTTONUP, 0, At(c.x, c.y));
        EXPECT_EQ(c.selected, dialog.SelectedView());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(i == c.selected ? 1 : 0, f.view(i).m_bSelected.load()) << "view " << i;
    }
}

TEST(MainDialogInputTest, DragOnTheSelectedViewPansItUntilTheMouseLeavesIt) {
    DialogFixture f;
    CMainDialog& dialog = f.dialog();
    f.PlayEvents({100});
    StartView(f, 0, 100);
    RecordingPlayer* player = f.player(0);

    // A click on the selected view starts a drag and moves no sound.
    dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(100, 100));
    EXPECT_EQ(0, dialog.SelectedView());
    dialog.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(110, 95));
    dialog.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(112, 99));
    ASSERT_EQ(2u, player->pans.size());
    EXPECT_EQ(10, player->pans[0].x);
    EXPECT_EQ(-5, player->pans[0].y);
    EXPECT_EQ(2, player->pans[1].x);
    EXPECT_EQ(4, player->pans[1].y);

    // Out of the view the drag ends; coming back does not resume it.
    dialog.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(400, 100));
    dialog.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(120, 100));
    EXPECT_EQ(2u, player->pans.size());

    // Button up ends a drag too.
    dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(100, 100));
    dialog.SendMessage(WM_LBUTTONUP, 0, At(100, 100));
    dialog.SendMessage(WM_MOUSEMOVE, 0, At(105, 100));
    EXPECT_EQ(2u, player->pans.size());

    // The leave notice with the cursor outside the view ends the drag. The
    // test does not move the cursor (other programs share the display): it
    // stays where the X server put it, away from the top left view.
    dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(100, 100));
    dialog.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(101, 100));
    ASSERT_EQ(3u, player->pans.size()) << "dragging";
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(dialog, &cursor);
    const RECT& r = f.view(0).m_rect;
    ASSERT_FALSE(r.left < cursor.x && cursor.x < r.right && r.top < cursor.y && cursor.y < r.bottom);
    EXPECT_EQ(0, dialog.SendMessage(WM_MOUSELEAVE));
    dialog.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(130, 100));
    EXPECT_EQ(3u, player->pans.size());
}

TEST(MainDialogInputTest, WheelZoomsTheSelectedViewOneStepPerMessage) {
    DialogFixture f;
    CMainDialog& dialog = f.dialog();
    f.PlayEvents({100});
    StartView(f, 0, 100);
    dialog.UpdateSelectedViewControls();
    struct Case {
        short delta;
        int x, y;
        LRESULT consumed;
        int zoom;
    };
    const Case cases[] = {
        {60, 100, 100, TRUE, 1},   // less than a notch: consumed, unchanged
        {240, 100, 100, TRUE, 2},  // two notches: one step
        {120, 100, 100, TRUE, 3},  {-120, 100, 100, TRUE, 2},
        {-600, 100, 100, TRUE, 1}, {-120, 100, 100, TRUE, 1},  // not below 1
        {120, 400, 100, FALSE, 1},                             // another view: not for the dialog
        {120, 700, 100, FALSE, 1},                             // the panel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delta << " at " << c.x);
        EXPECT_EQ(c.consumed, Wheel(dialog, c.delta, c.x, c.y));
        EXPECT_EQ(c.zoom, f.view(0).m_nZoom.load());
        EXPECT_EQ(c.zoom, ZoomSlider(f).GetPos());
    }
    // The zoom buttons step the same way.
    f.Command(IDC_ZOOM_IN);
    f.Command(IDC_ZOOM_IN);
    EXPECT_EQ(3, f.view(0).m_nZoom.load());
    EXPECT_EQ(3, ZoomSlider(f).GetPos());
    f.Command(IDC_ZOOM_OUT);
    EXPECT_EQ(2, f.view(0).m_nZoom.load());

    // A view that does not play keeps its level, and the slider shows it.
    dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(400, 100));
    EXPECT_EQ(TRUE, Wheel(dialog, 120, 400, 100));
    EXPECT_EQ(1, f.view(1).m_nZoom.load());
    EXPECT_EQ(1, ZoomSlider(f).GetPos());
}

TEST(MainDialogInputTest, SnapshotOnlyWhilePausedWithTheSelectedViewPlaying) {
    DialogFixture f;
    CMainDialog& dialog = f.dialog();
    f.PlayEvents({100});
    StartView(f, 0, 100);

    dialog.UpdateSelectedViewControls();
    EXPECT_FALSE(f.Enabled(IDC_SNAPSHOT)) << "playing";
    EXPECT_TRUE(f.Enabled(IDC_ZOOM_IN)) << "the selected view plays";

    f.Command(IDC_PAUSE);
    dialog.UpdateSelectedViewControls();
    EXPECT_TRUE(f.Enabled(IDC_SNAPSHOT)) << "paused";
    f.Command(IDC_SNAPSHOT);
    EXPECT_EQ(1, f.player(0)->snapshots.load());  // its save dialog was cancelled

    // Another view that does not play.
    dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(400, 100));
    dialog.UpdateSelectedViewControls();
    EXPECT_FALSE(f.Enabled(IDC_SNAPSHOT));
    EXPECT_FALSE(f.Enabled(IDC_ZOOM_IN));

    f.Command(IDC_PLAY);
    dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(100, 100));
    dialog.UpdateSelectedViewControls();
    EXPECT_FALSE(f.Enabled(IDC_SNAPSHOT)) << "playing again";
}

TEST(MainDialogInputTest, VolumeControlsFollowTheSelectedViewsSound) {
    DialogFixture f;
    CMainDialog& dialog = f.dialog();
    f.Command(IDC_PLAY);
    f.GiveEvent(0, 100, /*hasAudio=*/1);
    f.GiveEvent(1, 100, /*hasAudio=*/0);
    f.Command(IDC_PLAY);
    StartView(f, 0, 100);
    StartView(f, 1, 100);
    dialog.UpdateSelectedViewControls();
    EXPECT_TRUE(f.Enabled(IDC_VOLUME_UP));

    f.Command(IDC_VOLUME_UP);
    f.Command(IDC_VOLUME_UP);
    f.Command(IDC_VOLUME_DOWN);
    EXPECT_EQ(51, dialog.Volume());
    EXPECT_TRUE(PumpUntil([&] { return f.player(0)->lastVolume == 51; }, 2000));
    dialog.SendMessage(WM_SLIDER_RELEASED, IDC_VOLUME_SLIDER, 51);

    dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(400, 100));
    dialog.UpdateSelectedViewControls();
    EXPECT_FALSE(f.Enabled(IDC_VOLUME_UP)) << "view 1 has no sound";
    EXPECT_TRUE(PumpUntil([&] { return f.player(0)->lastVolume == 0; }, 2000));

    dialog.SetVolume(250);
    EXPECT_EQ(100, dialog.Volume());
    dialog.SetVolume(-3);
    EXPECT_EQ(0, dialog.Volume());
}
