#include "test_window.h"
#include "widget_gallery.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

const int P = WidgetGallery::kPanelLeft;

}  // namespace

TEST(WidgetGalleryTest, ShowsEveryWidgetAsTheControlDoes) {
    WidgetGallery gallery;
    ASSERT_NE(nullptr, gallery.m_hWnd);
    const int thumbRow = 9;

    // The volume slider at 50: its thumb centred at x = 41.
    EXPECT_EQ(ResourcePixel(IDB_SLIDER_THUMB, 6, 6), TestWindow::ScreenPixel(gallery.volume, 41, thumbRow));
    // A disabled zoom slider shows its channel where the thumb was.
    gallery.zoom.Enable(FALSE);
    EXPECT_EQ(ResourcePixel(IDB_SLIDER_CHANNEL, 6, thumbRow), TestWindow::ScreenPixel(gallery.zoom, 6, thumbRow));

    // In the gap between the play button's disc and the rings, the play
    // picture is red: the panel beneath shows, as if the button were not there.
    const POINT gap{P + 35, 70};
    ASSERT_EQ(RGB(255, 0, 0), ResourcePixel(209, 0, 6));
    COLORREF shown = TestWindow::ScreenPixel(gallery, gap.x, gap.y);
    gallery.play.ShowWindow(SW_HIDE);
    gallery.PaintAll();
    EXPECT_EQ(TestWindow::ScreenPixel(gallery, gap.x, gap.y), shown);
    EXPECT_NE(RGB(255, 0, 0), shown);
    gallery.play.ShowWindow(SW_SHOW);
    gallery.PaintAll();
    EXPECT_EQ(ResourcePixel(209, 16, 17), TestWindow::ScreenPixel(gallery.play, 16, 17));
}

TEST(WidgetGalleryTest, SavesItselfAsABitmapFile) {
    WidgetGallery gallery;
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    std::wstring path = std::wstring(folder) + L"vg_gallery_test.bmp";
    ASSERT_TRUE(gallery.SaveScreenshot(path.c_str()));
    CRect client;
    gallery.GetClientRect(&client);
    HANDLE saved = LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ASSERT_NE(nullptr, saved);
    BITMAP info{};
    GetObjectW(saved, sizeof(info), &info);
    EXPECT_EQ(client.Width(), info.bmWidth);
    EXPECT_EQ(client.Height(), info.bmHeight);
    EXPECT_EQ(TestWindow::ScreenPixel(gallery, P + 75, 10), BitmapPixel(static_cast<HBITMAP>(saved), P + 75, 10));
    DeleteObject(saved);
    DeleteFileW(path.c_str());
}
