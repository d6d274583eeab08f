#pragma once
// Where the main dialog puts its children: the 2 by 2 grid of views inside
// four frames on the left, the panel with the buttons, sliders and time
// display on the right. Everything is in dialog client pixels and follows
// from the view size (W by H) and the caption height (Hc) above each view.

#include "mfc/geometry.h"

// The kinds of child the dialog places; a view i is kViewKind + i.
enum DialogCtrlKind {
    kPanelKind = 0,
    kLeftFrameKind = 1,
    kTopFrameKind = 2,
    kRightFrameKind = 3,
    kBottomFrameKind = 4,
    kTimeDisplayKind = 5,
    kVolumeSliderKind = 6,
    kZoomSliderKind = 7,
    kZoomLabelKind = 8,
    kPlayPauseKind = 9,
    kStopKind = 10,
    kSnapshotKind = 11,
    kZoomInKind = 12,
    kZoomOutKind = 13,
    kVolumeUpKind = 14,
    kVolumeDownKind = 15,
    kFasterKind = 16,
    kSlowerKind = 17,
    kViewKind = 18,
};

struct DialogLayout {
    int viewWidth = 0;
    int viewHeight = 0;
    int captionHeight = 0;
    int viewCount = 4;

    // The rectangle of one kind; the empty rectangle at (0, 0) for a kind
    // the dialog does not have (a view index beyond viewCount included).
    CRect CtrlRect(int kind) const;
    // View i: column i mod 2, row i / 2, 3 pixels inside the frames and 3
    // pixels apart; the caption is the top Hc pixels of the rectangle.
    CRect ViewRect(int index) const;
    // The smallest client area that holds everything.
    CSize MinimumClient() const;
};
