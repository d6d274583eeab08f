#pragma once
// CVlcStatic: the MPEG-4 player's video window, a black static child of the
// owner into which libvlc paints. The left button's presses and releases and
// the mouse moves go on to the owner in the owner's client coordinates, so
// that selecting and dragging work over the video as over any picture; a
// second press inside the system's double-click time and area goes on as
// WM_LBUTTONDBLCLK.

#include "mfc/msgmap.h"
#include "mfc/static.h"

// The double-click state: a press that may start a double click, and where
// and when it was.
struct ClickTracker {
    static constexpr int kPress = WM_LBUTTONDOWN;  // 513

    int lastMessage = 0;
    DWORD lastTime = 0;  // timeGetTime, milliseconds
    int lastX = 0;
    int lastY = 0;

    // Decides whether a press at (x, y) completes a double click and
    // remembers it; a press that completes one starts no new pair.
    bool IsDoubleClick(int x, int y);
    bool IsInDoubleClickArea(int x, int y) const;
};

class CVlcStatic : public CStatic {
public:
    static constexpr DWORD kStyle = 0x50000104;  // visible child, SS_NOTIFY | SS_BLACKRECT
    static constexpr UINT kControlId = 2001;

    ~CVlcStatic() override = default;

    HWND m_hOwner = nullptr;
    ClickTracker m_click;

protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind);
    DECLARE_MESSAGE_MAP()

private:
    // Sends the owner the message with the point in the owner's client
    // coordinates.
    void Relay(UINT message, UINT flags, POINT point);
    POINT ToOwner(POINT point) const;
};
