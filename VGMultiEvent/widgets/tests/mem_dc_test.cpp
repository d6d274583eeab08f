/*
 * Tests CMemDC against Target, a 64 x 64 picture filled blue whose background colour is green.
 * Each colour read shows where a pixel came from: blue is untouched, green is the fill used
 * without copy-first, and red is what the test drew.
 */
#include "mem_dc.h"

#include <gtest/gtest.h>

namespace {

const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kRed = RGB(255, 0, 0);

// A 64 x 64 screen-compatible picture standing for the real context.
struct Target {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    // A screen-compatible bitmap has the same format as a real window's surface.
    Target() {
        CDC screen;
        screen.Attach(GetDC(nullptr));
        dc.CreateCompatibleDC(&screen);
        bitmap.CreateCompatibleBitmap(&screen, 64, 64);
        ReleaseDC(nullptr, screen.Detach());
        old = dc.SelectObject(&bitmap);
        CRect all(0, 0, 64, 64);
        dc.FillSolidRect(&all, kBlue);
        // CMemDC fills with this colour when it does not copy first.
        dc.SetBkColor(kGreen);
    }
    // Deselecting lets the bitmap, destroyed before dc, be deleted while not selected.
    ~Target() { dc.SelectObject(old); }
};

}  // namespace

TEST(CMemDCTest, DrawingReachesTheRealContextOnlyWhenItGoes) {
    Target target;
    {
        // The block ends the CMemDC's life, which is when it copies to the target.
        CMemDC memDC(&target.dc, CRect(8, 8, 40, 40), TRUE);
        CRect part(10, 10, 20, 20);
        memDC.FillSolidRect(&part, kRed);
        // While the CMemDC exists, the target still shows its old pixels.
        EXPECT_EQ(kBlue, target.dc.GetPixel(15, 15));
    }
    EXPECT_EQ(kRed, target.dc.GetPixel(15, 15));
    // (30, 30) lies in the area but outside the red part, so it shows the copied blue.
    EXPECT_EQ(kBlue, target.dc.GetPixel(30, 30)) << "copy-first keeps what was there";
    EXPECT_EQ(kBlue, target.dc.GetPixel(50, 50)) << "outside the area nothing changes";
}

TEST(CMemDCTest, WithoutCopyFirstTheAreaStartsInTheBackgroundColour) {
    Target target;
    {
        CMemDC memDC(&target.dc, CRect(8, 8, 40, 40), FALSE);
        // The fill without copy-first also sets transparent background mode.
        EXPECT_EQ(TRANSPARENT, GetBkMode(memDC));
    }
    // The whole area starts in the target's background colour.
    EXPECT_EQ(kGreen, target.dc.GetPixel(30, 30));
    EXPECT_EQ(kBlue, target.dc.GetPixel(50, 50));
}

TEST(CMemDCTest, ClipBoxIsTheAreaWhenNoneIsGiven) {
    Target target;
    // The clip box (4, 4, 12, 12) becomes the area, because no rectangle is passed.
    HRGN clip = CreateRectRgn(4, 4, 12, 12);
    SelectClipRgn(target.dc, clip);
    DeleteObject(clip);
    { CMemDC memDC(&target.dc); }
    EXPECT_EQ(kGreen, target.dc.GetPixel(5, 5));
    // GetPixel returns CLR_INVALID outside the clip region, so the clip is removed before reading
    // (20, 20).
    SelectClipRgn(target.dc, nullptr);
    EXPECT_EQ(kBlue, target.dc.GetPixel(20, 20));
}

TEST(CMemDCTest, LogicalCoordinatesMapAsOnTheRealContext) {
    Target target;
    // Two device pixels per logical unit.
    target.dc.SetMapMode(MM_ANISOTROPIC);
    target.dc.SetWindowExt(CSize(1, 1));
    target.dc.SetViewportExt(CSize(2, 2));
    {
        // The logical area 4..20 is device 8..40, and the red part 4..8 is device 8..16.
        CMemDC memDC(&target.dc, CRect(4, 4, 20, 20), FALSE);
        CRect part(4, 4, 8, 8);
        memDC.FillSolidRect(&part, kRed);
    }
    // MM_TEXT makes GetPixel take device pixels, matching the cases below.
    target.dc.SetMapMode(MM_TEXT);
    struct Case {
        int x, y;
        COLORREF expected;
    } cases[] = {
        {8, 8, kRed}, {15, 15, kRed}, {16, 16, kGreen}, {39, 39, kGreen}, {40, 40, kBlue}, {7, 7, kBlue},
    };
    // Red covers device 8..15, green the rest of the area up to 39, and 7 and 40 lie outside it in
    // blue.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, target.dc.GetPixel(c.x, c.y)) << c.x << "," << c.y;
}
