/*
 * Creates the caption labels and draws a view. While an event plays, the active player draws the
 * picture; otherwise the picture area is painted black. A frame is drawn just outside the view's
 * rectangle: orange when selected, grey otherwise, and left out for a single draw after a stop.
 */
#include "event_view.h"

#include "mfc/wnd.h"

namespace {

constexpr int kTimeLabelWidth = 90;
constexpr DWORD kLabelStyle = 0x50000201;  // child, visible, centred, vertically centred
constexpr UINT kCaptionBitmap = 203;
constexpr COLORREF kSelectedBorder = 0x0080FF;  // orange
constexpr COLORREF kPlainBorder = 0xC8C8C8;     // grey
constexpr int kBorderWidth = 3;
constexpr int kBorderOutset = 2;

void CreateLabel(CxStatic& label, const RECT& rect, HWND parent) {
    // An existing label window is destroyed first, so CreateLabels can run again on a later Init.
    if (label.GetSafeHwnd())
        label.DestroyWindow();
    label.Create(L"", kLabelStyle, rect, CWnd::FromHandle(parent));
    label.m_crText = 0xFFFFFF;
    label.SetFont(L"Arial", 16, FW_NORMAL);
    label.SetBitmap(kCaptionBitmap);
}

}  // namespace

BOOL CEventView::CreateLabels() {
    const int captionBottom = m_rect.top + m_nCaptionHeight;
    // The title takes the caption strip minus its rightmost 90 pixels, which hold the time label;
    // a view 400 pixels wide gives a 310-pixel title.
    CreateLabel(m_titleLabel, {m_rect.left, m_rect.top, m_rect.right - kTimeLabelWidth, captionBottom}, m_hParent);
    CreateLabel(m_timeLabel, {m_rect.right - kTimeLabelWidth, m_rect.top, m_rect.right, captionBottom}, m_hParent);
    ShowTimeLabel(FormatTimeLabel(-1));
    return 1;
}

void CEventView::ShowTimeLabel(const CString& text) {
    if (!m_timeLabel.GetSafeHwnd())
        return;
    // The label belongs to the user-interface thread: from the tick thread
    // the text goes there as a message, and the window keeps its own copy.
    SetWindowTextW(m_timeLabel, text);
    ::InvalidateRect(m_timeLabel, nullptr, TRUE);
}

void CEventView::DrawFrame(HDC dc) {
    const bool ownDc = dc == nullptr;
    if (ownDc)
        dc = GetDC(m_hParent);
    if (!dc)
        return;

    LockView();
    // The player is read under the lock but drawn after the lock is released.
    CMediaPlayer* player = m_nState == kPlaying && m_pCurEvent ? m_pActivePlayer : nullptr;
    UnlockView();
    if (player) {
        player->Draw();
    } else {
        const RECT area = PictureArea();
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
        Rectangle(dc, area.left, area.top, area.right, area.bottom);
        SelectObject(dc, oldBrush);
    }

    HPEN pen = nullptr;
    if (m_bSelected)
        pen = CreatePen(PS_SOLID, kBorderWidth, kSelectedBorder);
    else if (m_bShowBorder)
        pen = CreatePen(PS_SOLID, kBorderWidth, kPlainBorder);
    else
        m_bShowBorder = 1;
    // Without a pen, NULL_PEN draws no outline; the hollow brush leaves the inside of the frame
    // unpainted.
    HGDIOBJ oldPen = SelectObject(dc, pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    // The frame lies kBorderOutset pixels outside the view rectangle on every side.
    Rectangle(dc, m_rect.left - kBorderOutset, m_rect.top - kBorderOutset, m_rect.right + kBorderOutset,
              m_rect.bottom + kBorderOutset);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    if (pen)
        DeleteObject(pen);

    if (ownDc) {
        ReleaseDC(m_hParent, dc);
        ::InvalidateRect(m_hParent, &m_rect, FALSE);
    }
}
