/*
 * Owner-draws a button from bitmap resource ids, loading the picture for the current state at each
 * DrawItem. The first WM_MOUSEMOVE after the pointer enters turns hover on and asks Windows for
 * one WM_MOUSELEAVE, which turns it off. Prepare works on the created window: it forces
 * BS_OWNERDRAW and cuts the window to the non-red part of the normal picture.
 */
#include "cust_button.h"

#include "mfc/bitmap.h"
#include "region_from_bitmap.h"

BEGIN_MESSAGE_MAP(CCustButton, CButton)
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_MOUSELEAVE, &CCustButton::OnMouseLeave)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

const COLORREF kPureRed = RGB(255, 0, 0);

}  // namespace

CCustButton::CCustButton() {
    m_trackEvent.cbSize = sizeof(m_trackEvent);
    m_trackEvent.dwFlags = TME_LEAVE;
}

CCustButton::~CCustButton() {
    if (m_hWnd) {
        // Cancels any leave or hover tracking still requested for this window before it is
        // destroyed.
        TRACKMOUSEEVENT cancel{sizeof(cancel), TME_CANCEL | TME_LEAVE | TME_HOVER, m_hWnd, 0};
        TrackMouseEvent(&cancel);
    }
    m_hint.DestroyWindow();
    DestroyWindow();
}

void CCustButton::SetBitmaps(UINT normal, UINT hover, UINT pressed, UINT disabled) {
    m_nBmpNormal = normal;
    m_nBmpHover = hover;
    m_nBmpPressed = pressed;
    m_nBmpDisabled = disabled;
    Invalidate(FALSE);
}

void CCustButton::Prepare() {
    if ((GetButtonStyle() & BS_OWNERDRAW) == 0)
        ModifyStyle(0, BS_OWNERDRAW);
    // Transparency is set even when the normal picture fails to load; the window then keeps its
    // full rectangle.
    m_bTransparent = TRUE;
    m_crTransparent = kPureRed;
    CBitmap normal;
    if (!normal.LoadBitmap(m_nBmpNormal))
        return;
    // The window owns the region from here on.
    if (HRGN region = RegionFromBitmap(normal, m_crTransparent))
        SetWindowRgn(region, TRUE);
}

void CCustButton::SetHint(const wchar_t* text) {
    // The tooltip is created and this button registered as its tool only on first use; later calls
    // only change the text.
    if (!m_hint.m_hWnd) {
        if (!m_hint.Create(this))
            return;
        m_hint.AddTool(this);
    }
    m_hint.UpdateTipText(text, this);
}

void CCustButton::DrawItem(LPDRAWITEMSTRUCT item) {
    UINT id = m_nBmpNormal;
    // Disabled wins over pressed and pressed wins over hover. A zero id or a failed load draws
    // nothing.
    if (item->itemState & ODS_DISABLED)
        id = m_nBmpDisabled;
    else if (item->itemState & ODS_SELECTED)
        id = m_nBmpPressed;
    else if (m_bDrawHover)
        id = m_nBmpHover;
    CBitmap picture;
    if (!id || !picture.LoadBitmap(id))
        return;
    BITMAP info{};
    picture.GetBitmap(&info);
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap* old = memory.SelectObject(&picture);
    // The picture is drawn at its own size from the top-left corner, not stretched, and
    // transparent-colour pixels are skipped.
    if (m_bTransparent)
        TransparentBlt(item->hDC, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, info.bmWidth, info.bmHeight,
                       m_crTransparent);
    else
        ::BitBlt(item->hDC, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}

void CCustButton::OnMouseMove(UINT flags, CPoint point) {
    // Only the first move after entering changes state. TME_LEAVE lasts for one leave, so it is
    // requested again on each entry.
    if (!m_bMouseInside) {
        m_bMouseInside = TRUE;
        m_bDrawHover = TRUE;
        Invalidate(FALSE);
        m_trackEvent.hwndTrack = m_hWnd;
        TrackMouseEvent(&m_trackEvent);
        if (m_hint.m_hWnd) {
            // The tooltip receives only this first move inside the button.
            MSG relayed = *GetCurrentMessage();
            m_hint.RelayEvent(&relayed);
        }
    }
    CButton::OnMouseMove(flags, point);
}

LRESULT CCustButton::OnMouseLeave(WPARAM, LPARAM) {
    m_bMouseInside = FALSE;
    m_bDrawHover = FALSE;
    Invalidate(FALSE);
    return 1;
}

BOOL CCustButton::OnEraseBkgnd(CDC* dc) {
    // A transparent button skips erasing, so its skipped pixels keep what was already there.
    if (m_bTransparent)
        return TRUE;
    return CButton::OnEraseBkgnd(dc);
}
