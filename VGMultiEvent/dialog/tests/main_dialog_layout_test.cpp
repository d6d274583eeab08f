/*
 * Checks how the main dialog lays out its window from the view size given to the fixture: the
 * client size, each child's rectangle, the four view rectangles and the caption labels. Further
 * tests check the children's IDs, visibility, enabled state, window regions, slider ranges and
 * button hints, and the pixels painted below the panel. Each test builds its own DialogFixture.
 * The client size follows 2 x width + 183 by 2 x height + 33, plus two caption heights when
 * captions are on, and the template's size is kept when that is smaller than the template.
 */
#include "dialog_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Returns the child's rectangle in the dialog's client coordinates: GetWindowRect gives screen
// coordinates, and mapping from the desktop (nullptr) converts both corners, which CRect stores as
// two consecutive POINTs.
CRect ChildRect(HWND dialog, HWND child) {
    CRect rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

CSize ClientSize(HWND wnd) {
    CRect client;
    GetClientRect(wnd, &client);
    return client.Size();
}

// The template's own size in pixels, before the dialog grows it.
CSize TemplateClientSize() {
    // Uses the same template ID but the plain CDialog class, so the size is measured without
    // CMainDialog's layout; the 0 x 0 case expects exactly this size.
    CDialog plain(IDD_MAIN_DIALOG, &HostWindow());
    plain.Create();
    return ClientSize(plain);
}

}  // namespace

TEST(MainDialogLayoutTest, ClientAreaAndChildrenFollowTheViewSize) {
    const CSize templateSize = TemplateClientSize();
    struct Case {
        const char* name;
        int width, height;
        bool captions;
        CSize client;
    };
    // Wide enough for 2 x 40 + 183 pixels but lower than 2 x 100 + 33.
    ASSERT_GE(templateSize.cx, 263);
    // Without these two checks the last case could not tell the size computed from the views apart
    // from the template's own size.
    ASSERT_LT(templateSize.cy, 233);
    // Worked sizes: 320 x 240 gives 2 x 320 + 183 = 823 by 2 x 240 + 33 = 513, and captions add 2
    // x 23 = 46 for 559; 0 x 0 gives 183 x 33, below the template, which is then kept; 40 x 100
    // gives 263 x 233, of which only the height goes beyond the template.
    const Case cases[] = {
        {"320 x 240", 320, 240, false, CSize(823, 513)},
        {"320 x 240 with captions", 320, 240, true, CSize(823, 559)},
        {"0 x 0: the template is larger", 0, 0, false, templateSize},
        {"wide enough but too low", 40, 100, false, CSize(263, 233)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Captions are turned on by passing sync_player_label to the fixture; an empty list leaves
        // them off.
        DialogFixture f(c.width, c.height,
                        c.captions ? std::initializer_list<const wchar_t*>{L"sync_player_label"}
                                   : std::initializer_list<const wchar_t*>{});
        CMainDialog& dialog = f.dialog();
        EXPECT_EQ(c.captions ? 23 : 0, dialog.CaptionHeight());
        EXPECT_EQ(c.client, ClientSize(dialog));

        // The 19 children in the order they are made, each at its kind's
        // rectangle; the views follow with their rectangles.
        const int kinds[] = {kLeftFrameKind,   kTopFrameKind,   kRightFrameKind,   kBottomFrameKind, kPanelKind,
                             kTimeDisplayKind, kZoomLabelKind,  kVolumeSliderKind, kZoomSliderKind,  kPlayPauseKind,
                             kPlayPauseKind,   kStopKind,       kSnapshotKind,     kZoomInKind,      kZoomOutKind,
                             kVolumeUpKind,    kVolumeDownKind, kFasterKind,       kSlowerKind};
        // Walks the children from the first with GW_HWNDNEXT and expects them in creation order,
        // so adding or reordering a child in the dialog changes this list; play and pause both sit
        // at the play-pause rectangle, hence that kind twice.
        HWND child = GetWindow(dialog, GW_CHILD);
        for (int kind : kinds) {
            SCOPED_TRACE(kind);
            ASSERT_NE(nullptr, child);
            EXPECT_EQ(dialog.GetCtrlRect(kind), ChildRect(dialog, child));
            child = GetWindow(child, GW_HWNDNEXT);
        }
        // Each view's rectangle must agree three ways: the dialog's GetViewRect, the view object's
        // own m_rect, and GetCtrlRect with the view kinds counted on from kViewKind.
        for (int i = 0; i < 4; ++i) {
            const RECT& r = f.view(i).m_rect;
            EXPECT_EQ(dialog.GetViewRect(i), CRect(r.left, r.top, r.right, r.bottom)) << "view " << i;
            EXPECT_EQ(dialog.GetViewRect(i), dialog.GetCtrlRect(kViewKind + i));
        }
        if (c.captions) {
            // Each view's two caption labels come after the 19 children.
            ASSERT_NE(nullptr, child);
            EXPECT_EQ(CRect(15, 281, 245, 304), ChildRect(dialog, f.view(2).m_titleLabel));
            EXPECT_EQ(CRect(245, 281, 335, 304), ChildRect(dialog, f.view(2).m_timeLabel));
        }
    }
}

TEST(MainDialogLayoutTest, ChildrenHaveTheirIdsStatesRangesAndRegions) {
    DialogFixture f;
    struct Case {
        UINT id;
        bool visible;
        bool enabled;
        bool region;  // transparent buttons are cut to their picture
    };
    const Case cases[] = {
        {IDC_PLAY, true, true, true},           {IDC_PAUSE, false, true, true},
        {IDC_STOP, true, false, false},         {IDC_SNAPSHOT, true, false, false},
        {IDC_ZOOM_IN, true, false, false},      {IDC_ZOOM_OUT, true, false, false},
        {IDC_VOLUME_UP, true, false, false},    {IDC_VOLUME_DOWN, true, false, false},
        {IDC_FASTER, true, false, true},        {IDC_SLOWER, true, false, true},
        {IDC_VOLUME_SLIDER, true, true, false}, {IDC_ZOOM_SLIDER, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CWnd* child = f.Child(c.id);
        ASSERT_NE(nullptr, child);
        EXPECT_EQ(c.visible, f.Visible(c.id));
        EXPECT_EQ(c.enabled, f.Enabled(c.id));
        // GetWindowRgn copies into an existing region and returns ERROR when the window has none,
        // so an empty region is made as the target and deleted afterwards.
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(c.region, GetWindowRgn(child->m_hWnd, region) != ERROR);
        DeleteObject(region);
    }
    // Only the bits under each mask are compared, so the other style bits are not checked.
    EXPECT_EQ(0x5000000Bu, f.Child(IDC_PLAY)->GetStyle() & 0xF000000Fu);
    EXPECT_EQ(0x50000100u, f.Child(IDC_VOLUME_SLIDER)->GetStyle() & 0xF0000F0Fu);

    // FromHandlePermanent returns the MFC object attached to the handle; the casts rely on the
    // dialog having made these two children as CBitmapSlider objects.
    auto* volume = static_cast<CBitmapSlider*>(CWnd::FromHandlePermanent(*f.Child(IDC_VOLUME_SLIDER)));
    auto* zoom = static_cast<CBitmapSlider*>(CWnd::FromHandlePermanent(*f.Child(IDC_ZOOM_SLIDER)));
    int low = 0, high = 0;
    volume->GetRange(low, high);
    EXPECT_EQ(std::make_pair(0, 100), std::make_pair(low, high));
    EXPECT_EQ(50, volume->GetPos());  // no "volume.ini" yet
    // The slider window itself is enabled, as the cases above check, yet the slider's own
    // IsEnabled reports false before anything plays.
    EXPECT_FALSE(volume->IsEnabled());
    zoom->GetRange(low, high);
    EXPECT_EQ(std::make_pair(1, 30), std::make_pair(low, high));
    EXPECT_EQ(1, zoom->GetPos());
    EXPECT_FALSE(zoom->IsEnabled());

    // Before the first play: the unset time, view 0 selected and framed.
    EXPECT_EQ(L"--:--:--\t  --", f.TimeDisplayText());
    EXPECT_EQ(1, f.view(0).m_bSelected.load());
    EXPECT_EQ(0, f.view(1).m_bSelected.load());
    EXPECT_EQ(kIdle, f.dialog().PlayState());
}

TEST(MainDialogLayoutTest, ButtonHintsByIndex) {
    DialogFixture f;
    // Hint indexes follow this order, not the IDs' order: index 7 is the snapshot button.
    const UINT ids[] = {IDC_PLAY,      IDC_PAUSE,       IDC_STOP,     IDC_ZOOM_IN, IDC_ZOOM_OUT,
                        IDC_VOLUME_UP, IDC_VOLUME_DOWN, IDC_SNAPSHOT, IDC_FASTER,  IDC_SLOWER};
    for (int i = 0; i < 10; ++i)
        f.dialog().SetButtonHint(i, (L"hint " + std::to_wstring(i)).c_str());
    // Indexes 10 and -1 must reach no button: the loop below would find "nobody" in place of a
    // button's own hint.
    f.dialog().SetButtonHint(10, L"nobody");
    f.dialog().SetButtonHint(-1, L"nobody");
    for (int i = 0; i < 10; ++i) {
        auto* button = static_cast<CCustButton*>(CWnd::FromHandlePermanent(*f.Child(ids[i])));
        CString shown;
        button->Hint().GetText(shown, button);
        EXPECT_EQ(L"hint " + std::to_wstring(i), std::wstring(shown.GetString())) << "button " << i;
    }
}

// Views of 240 x 180 make the grid 393 pixels high, the panel's picture is
// 315: below it the panel's background goes on to the client's bottom, its
// dark left edge included, and nothing there stays unpainted.
TEST(MainDialogLayoutTest, ThePanelReachesTheBottomOfAGridHigherThanIt) {
    DialogFixture f(240, 180);
    HWND dialog = f.dialog();
    const CRect panel = f.dialog().GetCtrlRect(kPanelKind);
    // Worked size: 2 x 240 + 183 = 663 by 2 x 180 + 33 = 393, so client rows 315 to 392 lie below
    // the panel's picture.
    ASSERT_EQ(CSize(663, 393), ClientSize(dialog));
    ASSERT_EQ(315, panel.bottom);
    // Paints the whole window tree synchronously, so GetPixel reads finished painting.
    RedrawWindow(GetAncestor(dialog, GA_ROOT), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    HDC dc = GetDC(dialog);
    // Two colours count as equal when each channel differs by at most 4.
    const auto close = [](COLORREF a, COLORREF b) {
        return std::abs(GetRValue(a) - GetRValue(b)) <= 4 && std::abs(GetGValue(a) - GetGValue(b)) <= 4 &&
               std::abs(GetBValue(a) - GetBValue(b)) <= 4;
    };
    // At the panel's left edge, 75 pixels in and its last column, the picture's last row must not
    // be white, and rows 315, 350 and 392, the client's last, must show that same colour.
    for (int x : {panel.left, panel.left + 75, panel.right - 1}) {
        const COLORREF lastRow = GetPixel(dc, x, panel.bottom - 1);
        EXPECT_FALSE(close(lastRow, RGB(255, 255, 255))) << "x " << x;
        for (int y : {static_cast<int>(panel.bottom), 350, 392})
            EXPECT_TRUE(close(lastRow, GetPixel(dc, x, y))) << "x " << x << " y " << y;
    }
    ReleaseDC(dialog, dc);
}
