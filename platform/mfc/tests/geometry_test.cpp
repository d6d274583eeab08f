/*
 * Tests CRect's size and emptiness queries, point hits, moving and resizing, and its use as a
 * Win32 RECT.
 */
#include "mfc/geometry.h"

#include <gtest/gtest.h>

TEST(CRectTest, QueriesOnNormalEmptyAndInvertedRectangles) {
    struct Case {
        CRect rect;
        int width, height;
        bool empty, null;
    };
    // Empty means a zero or negative width or height; null means all four coordinates are zero.
    // E.g. CRect(10, 10, 0, 20) has width 0 - 10 = -10, so it is empty but not null.
    const Case cases[] = {
        {CRect(10, 20, 110, 70), 100, 50, false, false},
        {CRect(), 0, 0, true, true},
        {CRect(5, 5, 5, 9), 0, 4, true, false},
        {CRect(10, 10, 0, 20), -10, 10, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.width, c.rect.Width());
        EXPECT_EQ(c.height, c.rect.Height());
        EXPECT_EQ(c.empty, c.rect.IsRectEmpty());
        EXPECT_EQ(c.null, c.rect.IsRectNull());
    }
}

// PtInRect treats the rectangle as half-open, so x and y each run only from 0 to 9.
TEST(CRectTest, PointTestExcludesRightAndBottomEdges) {
    CRect rect(0, 0, 10, 10);
    EXPECT_TRUE(rect.PtInRect(CPoint(0, 0)));
    EXPECT_TRUE(rect.PtInRect(CPoint(9, 9)));
    EXPECT_FALSE(rect.PtInRect(CPoint(10, 5)));
    EXPECT_FALSE(rect.PtInRect(CPoint(5, 10)));
    EXPECT_FALSE(rect.PtInRect(CPoint(-1, 5)));
}

TEST(CRectTest, MovesAndResizesKeepingItsSize) {
    CRect rect(CPoint(10, 20), CSize(30, 40));
    EXPECT_EQ(CRect(10, 20, 40, 60), rect);
    rect.OffsetRect(-10, 5);
    EXPECT_EQ(CRect(0, 25, 30, 65), rect);
    EXPECT_EQ(CSize(30, 40), rect.Size());
    // Deflating by 5 and 10 on each side shrinks 30 by 40 to 20 by 20; the centre is then ((5 +
    // 25) / 2, (35 + 55) / 2) = (15, 45).
    rect.DeflateRect(5, 10);
    EXPECT_EQ(CRect(5, 35, 25, 55), rect);
    EXPECT_EQ(CPoint(15, 45), rect.CenterPoint());
    rect.SetRectEmpty();
    EXPECT_TRUE(rect.IsRectNull());
}

TEST(CRectTest, PassesAsWin32Rect) {
    CRect a(0, 0, 10, 10), b(5, 5, 20, 20), both;
    ASSERT_TRUE(IntersectRect(both, a, b));
    EXPECT_EQ(CRect(5, 5, 10, 10), both);
}
