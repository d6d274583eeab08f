/*
 * Checks DialogLayout against hand-worked rectangles for every child kind. P, the panel's left
 * edge, is 2W + 33, and B, the bottom frame's top edge, is 2(H + Hc) + 21. The cases cover views
 * with and without captions, views of zero size, and view counts below four.
 */
#include "portable/dialog_layout.h"

#include <gtest/gtest.h>

namespace {

struct LayoutCase {
    int kind;
    CRect expected;
};

void ExpectLayout(const DialogLayout& layout, std::initializer_list<LayoutCase> cases) {
    for (const LayoutCase& c : cases) {
        // The kind is traced, so a failing line names the case.
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.expected, layout.CtrlRect(c.kind));
    }
}

}  // namespace

TEST(DialogLayoutTest, EveryKindForViewsOf320By240WithoutCaptions) {
    // P = 2 × 320 + 33 = 673 and B = 2 × (240 + 0) + 21 = 501. View 1's left edge is 12 + 3 + 320
    // + 3 = 338.
    const DialogLayout layout{320, 240, 0, 4};
    // P = 673 (panel's left edge), B = 501 (bottom frame's top edge).
    ExpectLayout(layout, {
                             {kPanelKind, CRect(673, 0, 823, 315)},
                             {kLeftFrameKind, CRect(0, 12, 12, 501)},
                             {kTopFrameKind, CRect(0, 0, 673, 12)},
                             {kRightFrameKind, CRect(661, 12, 673, 501)},
                             {kBottomFrameKind, CRect(0, 501, 673, 513)},
                             {kTimeDisplayKind, CRect(699, 260, 796, 283)},
                             {kVolumeSliderKind, CRect(706, 222, 790, 240)},
                             {kZoomSliderKind, CRect(706, 193, 790, 211)},
                             {kZoomLabelKind, CRect(706, 175, 790, 193)},
                             {kPlayPauseKind, CRect(708, 64, 741, 98)},
                             {kStopKind, CRect(774, 64, 807, 97)},
                             {kSnapshotKind, CRect(703, 134, 792, 168)},
                             {kZoomInKind, CRect(790, 191, 812, 213)},
                             {kZoomOutKind, CRect(684, 191, 706, 213)},
                             {kVolumeUpKind, CRect(790, 220, 812, 242)},
                             {kVolumeDownKind, CRect(684, 220, 706, 242)},
                             {kFasterKind, CRect(687, 43, 762, 82)},
                             {kSlowerKind, CRect(687, 79, 762, 118)},
                             {kViewKind + 0, CRect(15, 15, 335, 255)},
                             {kViewKind + 1, CRect(338, 15, 658, 255)},
                             {kViewKind + 2, CRect(15, 258, 335, 498)},
                             {kViewKind + 3, CRect(338, 258, 658, 498)},
                             // Kinds the dialog does not have.
                             {kViewKind + 4, CRect(0, 0, 0, 0)},
                             {-1, CRect(0, 0, 0, 0)},
                             {99, CRect(0, 0, 0, 0)},
                         });
    // 2 × 320 + 183 = 823 wide and 2 × 240 + 33 = 513 high: the bottom frame's lower edge, 501 +
    // 12.
    EXPECT_EQ(CSize(823, 513), layout.MinimumClient());
}

TEST(DialogLayoutTest, CaptionsAddTheirHeightToEveryViewRow) {
    // Each view is 240 + 23 = 263 high. Row 1's top is 15 + 263 + 3 = 281, and B = 2 × 263 + 21 =
    // 547.
    const DialogLayout layout{320, 240, 23, 4};
    ExpectLayout(layout, {
                             {kViewKind + 0, CRect(15, 15, 335, 278)},
                             {kViewKind + 1, CRect(338, 15, 658, 278)},
                             {kViewKind + 2, CRect(15, 281, 335, 544)},
                             {kViewKind + 3, CRect(338, 281, 658, 544)},
                             {kLeftFrameKind, CRect(0, 12, 12, 547)},
                             {kBottomFrameKind, CRect(0, 547, 673, 559)},
                             // The panel does not move down with the views.
                             {kPanelKind, CRect(673, 0, 823, 315)},
                         });
    // 2 × 263 + 33 = 559 high; the width does not depend on captions.
    EXPECT_EQ(CSize(823, 559), layout.MinimumClient());
}

TEST(DialogLayoutTest, ViewsOfNoSizeStillHaveTheirCorners) {
    // With W = H = 0, views sit at 12 + 3 = 15 and 15 + 0 + 3 = 18, and P = 33.
    const DialogLayout layout{0, 0, 0, 4};
    ExpectLayout(layout, {
                             {kViewKind + 0, CRect(15, 15, 15, 15)},
                             {kViewKind + 1, CRect(18, 15, 18, 15)},
                             {kViewKind + 2, CRect(15, 18, 15, 18)},
                             {kViewKind + 3, CRect(18, 18, 18, 18)},
                             {kPanelKind, CRect(33, 0, 183, 315)},
                             {kBottomFrameKind, CRect(0, 21, 33, 33)},
                         });
    // 0 + 183 wide and 0 + 33 high: the bottom frame's lower edge, 21 + 12.
    EXPECT_EQ(CSize(183, 33), layout.MinimumClient());
}

TEST(DialogLayoutTest, ViewKindsFollowTheViewCount) {
    // View 1's left edge is 15 + 100 + 3 = 118; view 2's top would be 15 + 80 + 3 = 98, but
    // CtrlRect refuses index 2 when the count is 2.
    const DialogLayout two{100, 80, 0, 2};
    EXPECT_EQ(CRect(118, 15, 218, 95), two.CtrlRect(kViewKind + 1));
    EXPECT_EQ(CRect(0, 0, 0, 0), two.CtrlRect(kViewKind + 2));
    // The rectangle of a view index is there whatever the count.
    EXPECT_EQ(CRect(15, 98, 115, 178), two.ViewRect(2));
}
