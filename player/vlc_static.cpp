/*
 * Forwards the static control's left-button and mouse-move messages to its owner window in the
 * owner's coordinates, then lets the control's own handling run. A ClickTracker keeps the last
 * press's position, time and kind, and a second press inside the system double-click time and area
 * is sent as WM_LBUTTONDBLCLK. The control's colour request is answered with the black stock
 * brush.
 */
#include "player/vlc_static.h"

#include "mfc/dc.h"
#include "player/player_clock.h"

bool ClickTracker::IsDoubleClick(int x, int y) {
    const DWORD now = PlayerTime();
    // Unsigned subtraction keeps the elapsed time right when the clock wraps.
    const bool isDouble = lastMessage == kPress && now - lastTime <= GetDoubleClickTime() && IsInDoubleClickArea(x, y);
    lastX = x;
    lastY = y;
    lastTime = now;
    // After a double click the next press starts a new pair.
    lastMessage = isDouble ? 0 : kPress;
    return isDouble;
}

bool ClickTracker::IsInDoubleClickArea(int x, int y) const {
    const int halfWidth = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
    const int halfHeight = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    // With a 4-pixel width the half is 2, so after a press at x 100 the x values 98 to 101 count.
    return lastX - halfWidth <= x && x < lastX + halfWidth && y - halfHeight <= lastY && lastY <= y + halfHeight;
}

BEGIN_MESSAGE_MAP(CVlcStatic, CStatic)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

POINT CVlcStatic::ToOwner(POINT point) const {
    MapWindowPoints(m_hWnd, m_hOwner, &point, 1);
    return point;
}

void CVlcStatic::Relay(UINT message, UINT flags, POINT point) {
    ::SendMessageW(m_hOwner, message, flags, MAKELPARAM(point.x, point.y));
}

void CVlcStatic::OnLButtonDown(UINT flags, CPoint point) {
    const POINT owner = ToOwner(point);
    // The press is tested in owner coordinates, the same ones stored for the next press.
    Relay(m_click.IsDoubleClick(owner.x, owner.y) ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, flags, owner);
    // SendMessageW returns only after the owner has handled the message, so the owner sees it
    // first.
    Default();
}

void CVlcStatic::OnLButtonUp(UINT flags, CPoint point) {
    Relay(WM_LBUTTONUP, flags, ToOwner(point));
    Default();
}

void CVlcStatic::OnMouseMove(UINT flags, CPoint point) {
    Relay(WM_MOUSEMOVE, flags, ToOwner(point));
    Default();
}

HBRUSH CVlcStatic::OnCtlColor(CDC*, CWnd*, UINT) {
    return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
}
