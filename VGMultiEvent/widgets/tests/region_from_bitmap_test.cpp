/*
 * Checks RegionFromBitmap, which builds a region from a bitmap's pixels, leaving out those that
 * match a transparent colour within a tolerance. Each test paints a small picture with Picture,
 * builds the region, and probes it with PtInRegion, GetRgnBox or EqualRgn. The cases cover the
 * tolerance, the order of rows, a picture of many runs, and the null result for a missing or
 * deleted bitmap.
 */
#include "region_from_bitmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A 24-bit picture painted pixel by pixel.
HBITMAP Picture(int width, int height, const std::function<COLORREF(int x, int y)>& colourAt) {
    // The bitmap matches the screen's DC and is painted in a memory DC. The old object is selected
    // back before DeleteDC, so the caller gets a bitmap that no DC holds; the caller owns it and
    // deletes it.
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetPixel(dc, x, y, colourAt(x, y));
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

const COLORREF kRed = RGB(255, 0, 0);

}  // namespace

TEST(RegionFromBitmapTest, ToleranceReachesSixteenAboveEachChannel) {
    struct Case {
        COLORREF transparent;
        COLORREF pixel;
        bool inRegion;
    } cases[] = {
        {kRed, RGB(255, 0, 0), false},
        {kRed, RGB(255, 16, 16), false},
        {kRed, RGB(255, 17, 0), true},
        {kRed, RGB(255, 0, 17), true},
        {kRed, RGB(254, 0, 0), true},             // below the colour's value
        {RGB(250, 0, 0), RGB(255, 0, 0), false},  // 250 + 16 caps at 255
        {RGB(0, 0, 0), RGB(16, 16, 16), false},
        {RGB(0, 0, 0), RGB(17, 16, 16), true},
        {RGB(100, 100, 100), RGB(99, 100, 100), true},
        {RGB(100, 100, 100), RGB(116, 116, 116), false},
    };
    for (const Case& c : cases) {
        // Pixel 0 is the one under test, and pixel 1 is the transparent colour itself, which must
        // never be in the region. With red as transparent, RGB(255, 16, 16) lies 0 to 16 above it
        // in each channel and drops out. A value of 17 in one channel, or 254 in red, keeps the
        // pixel.
        HBITMAP bitmap = Picture(2, 1, [&](int x, int) { return x == 0 ? c.pixel : c.transparent; });
        HRGN region = RegionFromBitmap(bitmap, c.transparent);
        ASSERT_NE(nullptr, region);
        EXPECT_EQ(c.inRegion, PtInRegion(region, 0, 0) != FALSE) << std::hex << c.transparent << " / " << c.pixel;
        EXPECT_FALSE(PtInRegion(region, 1, 0));
        DeleteObject(region);
        DeleteObject(bitmap);
    }
}

TEST(RegionFromBitmapTest, RowsCountFromTheTopOfThePicture) {
    HBITMAP bitmap = Picture(4, 3, [](int, int y) { return y == 0 ? kRed : RGB(0, 0, 255); });
    HRGN region = RegionFromBitmap(bitmap, kRed);
    RECT box{};
    // Row 0 is the transparent row, so the region is the single rectangle (0, 1)–(4, 3); a picture
    // read bottom-up would put it at the top.
    EXPECT_EQ(SIMPLEREGION, GetRgnBox(region, &box));
    EXPECT_EQ((RECT{0, 1, 4, 3}).top, box.top);
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_TRUE(PtInRegion(region, 3, 2));
    DeleteObject(region);
    DeleteObject(bitmap);
}

TEST(RegionFromBitmapTest, ManyRectanglesMakeTheSameRegionAsOnePass) {
    // A one-pixel checkerboard: 2500 runs, more than one batch.
    const int width = 100;
    const int height = 50;
    HBITMAP bitmap = Picture(width, height, [](int x, int y) { return (x + y) % 2 ? kRed : RGB(9, 9, 9); });
    HRGN region = RegionFromBitmap(bitmap, kRed);
    HRGN expected = CreateRectRgn(0, 0, 0, 0);
    // The kept cells are those where x + y is even, so each row starts at y % 2 and steps by two.
    // The expected region is their union, built one cell at a time.
    for (int y = 0; y < height; ++y)
        for (int x = y % 2; x < width; x += 2) {
            HRGN cell = CreateRectRgn(x, y, x + 1, y + 1);
            CombineRgn(expected, expected, cell, RGN_OR);
            DeleteObject(cell);
        }
    EXPECT_TRUE(EqualRgn(region, expected));
    DeleteObject(expected);
    DeleteObject(region);
    DeleteObject(bitmap);
}

TEST(RegionFromBitmapTest, NoBitmapNoRegion) {
    EXPECT_EQ(nullptr, RegionFromBitmap(nullptr, kRed));
    HBITMAP gone = Picture(1, 1, [](int, int) { return kRed; });
    DeleteObject(gone);
    EXPECT_EQ(nullptr, RegionFromBitmap(gone, kRed));
}
