#include "portable/dialog_layout.h"

namespace {

// The frames are 12 pixels thick; the views keep 3 pixels from them and
// from each other; the panel is 150 pixels wide and 315 high.
constexpr int kFrame = 12;
constexpr int kGap = 3;
constexpr int kPanelWidth = 150;
constexpr int kPanelHeight = 315;

struct PanelOffset {
    int left, top, right, bottom;
};

// The panel's controls, as offsets from the panel's left edge.
constexpr PanelOffset kPanelControls[] = {
    {26, 260, 123, 283},   // time display
    {33, 222, 117, 240},   // volume slider
    {33, 193, 117, 211},   // zoom slider
    {33, 175, 117, 193},   // zoom label
    {35, 64, 68, 98},      // play and pause
    {101, 64, 134, 97},    // stop
    {30, 134, 119, 168},   // snapshot
    {117, 191, 139, 213},  // zoom in
    {11, 191, 33, 213},    // zoom out
    {117, 220, 139, 242},  // volume up
    {11, 220, 33, 242},    // volume down
    {14, 43, 89, 82},      // faster
    {14, 79, 89, 118},     // slower
};

}  // namespace

CRect DialogLayout::CtrlRect(int kind) const {
    const int panel = 2 * viewWidth + 33;                           // P
    const int bottomFrame = 2 * (viewHeight + captionHeight) + 21;  // B
    switch (kind) {
    case kPanelKind:
        return CRect(panel, 0, panel + kPanelWidth, kPanelHeight);
    case kLeftFrameKind:
        return CRect(0, kFrame, kFrame, bottomFrame);
    case kTopFrameKind:
        return CRect(0, 0, panel, kFrame);
    case kRightFrameKind:
        return CRect(panel - kFrame, kFrame, panel, bottomFrame);
    case kBottomFrameKind:
        return CRect(0, bottomFrame, panel, bottomFrame + kFrame);
    default:
        break;
    }
    if (kind >= kTimeDisplayKind && kind <= kSlowerKind) {
        const PanelOffset& at = kPanelControls[kind - kTimeDisplayKind];
        return CRect(panel + at.left, at.top, panel + at.right, at.bottom);
    }
    if (kind >= kViewKind && kind - kViewKind < viewCount)
        return ViewRect(kind - kViewKind);
    return CRect(0, 0, 0, 0);
}

CRect DialogLayout::ViewRect(int index) const {
    const int column = index % 2;
    const int row = index / 2;
    const int left = kFrame + kGap + column * (viewWidth + kGap);
    const int top = kFrame + kGap + row * (viewHeight + captionHeight + kGap);
    return CRect(left, top, left + viewWidth, top + viewHeight + captionHeight);
}

CSize DialogLayout::MinimumClient() const {
    return CSize(2 * viewWidth + 183, 2 * (viewHeight + captionHeight) + 33);
}
