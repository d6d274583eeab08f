/*
 * Draws a bitmap slider and turns mouse and keyboard input into positions that it posts to the
 * parent window. Each paint goes through one off-screen DC: first the channel, split at the
 * thumb's centre when an active picture exists, then the thumb. Scale() builds a SliderScale for
 * the current axis every time it is needed, and every conversion between position and pixel goes
 * through it. When the channel is masked or missing, DrawThumb saves the pixels under the thumb
 * and the next OnPaint copies them back. A press captures the mouse and records where the thumb
 * was gripped; moves then follow the cursor until release.
 */
#include "bitmap_slider.h"

#include "masked_bitmap.h"
#include "mem_dc.h"
#include "mfc/paintdc.h"

#include <initializer_list>

BEGIN_MESSAGE_MAP(CBitmapSlider, CStatic)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_GETDLGCODE()
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
    ON_WM_SETFOCUS()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// Width and height in pixels, read from the bitmap's header.
CSize SizeOf(CBitmap& bitmap) {
    BITMAP info{};
    bitmap.GetBitmap(&info);
    return CSize(info.bmWidth, info.bmHeight);
}

// Loads a picture and, for a transparent one, its mask; false when the
// picture is missing.
BOOL LoadPicture(CBitmap& picture, CBitmap& mask, UINT id, BOOL transparent, COLORREF transparentColor) {
    // Both old bitmaps are freed first, so a failed load leaves neither behind.
    picture.DeleteObject();
    mask.DeleteObject();
    if (!id || !picture.LoadBitmap(id))
        return FALSE;
    // An opaque picture needs no mask; for a transparent one the load fails when
    // MakeTransparentMask fails.
    return !transparent || MakeTransparentMask(picture, mask, transparentColor);
}

}  // namespace

// A vertical layout uses heights and the top/bottom track bounds, a horizontal one uses widths and
// the left/right bounds.
SliderScale CBitmapSlider::Scale() const {
    if (m_bVerticalLayout)
        return SliderScale{m_nRangeMin, m_nRangeMax, m_cyClient, m_cyThumb, m_nTrackTop, m_nTrackBottom};
    return SliderScale{m_nRangeMin, m_nRangeMax, m_cxClient, m_cxThumb, m_nTrackLeft, m_nTrackRight};
}

void CBitmapSlider::TakeClientSize() {
    GetClientRect(&m_rcClient);
    m_cxClient = m_rcClient.Width();
    m_cyClient = m_rcClient.Height();
}

BOOL CBitmapSlider::SetBitmapChannel(UINT id, UINT activeId, BOOL transparent, COLORREF transparentColor) {
    // Cleared first, so a failed load leaves the slider drawing no channel.
    m_bChannelLoaded = FALSE;
    if (!LoadPicture(m_bmChannel, m_bmChannelMask, id, transparent, transparentColor))
        return FALSE;
    // A missing active picture is not an error; it only turns off the split drawing.
    m_bLitChannel = LoadPicture(m_bmChannelLit, m_bmChannelLitMask, activeId, transparent, transparentColor);
    CSize channel = SizeOf(m_bmChannel);
    m_cxChannel = channel.cx;
    m_cyChannel = channel.cy;
    CSize lit = m_bLitChannel ? SizeOf(m_bmChannelLit) : CSize();
    m_cxChannelLit = lit.cx;
    m_cyChannelLit = lit.cy;
    TakeClientSize();
    m_bMaskedChannel = transparent;
    m_bChannelLoaded = TRUE;
    return TRUE;
}

BOOL CBitmapSlider::SetBitmapThumb(UINT id, UINT activeId, BOOL transparent, COLORREF transparentColor) {
    m_bThumbLoaded = FALSE;
    if (!LoadPicture(m_bmThumb, m_bmThumbMask, id, transparent, transparentColor))
        return FALSE;
    m_bLitThumb = LoadPicture(m_bmThumbLit, m_bmThumbLitMask, activeId, transparent, transparentColor);
    CSize thumb = SizeOf(m_bmThumb);
    m_cxThumb = thumb.cx;
    m_cyThumb = thumb.cy;
    // The channel setter already measured the client area; without a channel it is measured here
    // for the centring below.
    if (!m_bChannelLoaded)
        TakeClientSize();
    // The thumb is centred across the channel.
    if (m_bVerticalLayout)
        m_nTrackLeft = (m_cxClient - m_cxThumb) / 2;
    else
        m_nTrackTop = (m_cyClient - m_cyThumb) / 2;
    // A new thumb may differ in size, so the saved background and its place are dropped and the
    // next paint restores nothing.
    m_bmThumbBg.DeleteObject();
    m_xSavedBg = m_ySavedBg = -1;
    m_bMaskedThumb = transparent;
    m_bThumbLoaded = TRUE;
    return TRUE;
}

void CBitmapSlider::SetPos(int position) {
    // The value goes through the scale's ClampPosition and the slider repaints; nothing is posted
    // to the parent.
    m_nPosition = Scale().ClampPosition(position);
    Invalidate();
}

void CBitmapSlider::Enable(BOOL enable) {
    m_bEnabled = enable;
    // Releasing the capture stops a disabled slider from holding the mouse; the ended drag posts
    // no WM_SLIDER_RELEASED.
    if (!m_bEnabled && m_bCaptured) {
        ::ReleaseCapture();
        m_bCaptured = FALSE;
    }
    Invalidate();
}

// The message is posted rather than sent, so the parent handles it after this handler returns.
void CBitmapSlider::Notify(UINT message) {
    ::PostMessageW(::GetParent(m_hWnd), message, static_cast<WPARAM>(GetDlgCtrlID()), m_nPosition);
}

BOOL CBitmapSlider::OnEraseBkgnd(CDC*) {
    return TRUE;  // the paint covers everything through one off-screen bitmap
}

void CBitmapSlider::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CMemDC memDC(&dc, &client, m_bMaskedChannel);
    // A channel that does not cover everything would keep the old focus
    // rectangle: drawing it again takes it away.
    if (m_bFocusShown && (!m_bChannelLoaded || m_bMaskedChannel)) {
        memDC.DrawFocusRect(&client);
        m_bFocusShown = FALSE;
    }
    if (m_bChannelLoaded)
        DrawChannel(&memDC, client);
    // -1 means nothing was saved. Otherwise the pixels kept by the last DrawThumb go back first,
    // which erases the old thumb.
    if (m_xSavedBg != -1) {
        CDC saved;
        saved.CreateCompatibleDC(&memDC);
        CBitmap* old = saved.SelectObject(&m_bmThumbBg);
        memDC.BitBlt(m_xSavedBg, m_ySavedBg, m_cxThumb, m_cyThumb, &saved, 0, 0, SRCCOPY);
        saved.SelectObject(old);
        m_xSavedBg = m_ySavedBg = -1;
    }
    // A disabled slider draws no thumb, so nothing is saved and the next paint restores nothing.
    if (m_bThumbLoaded && m_bEnabled)
        DrawThumb(&memDC);
    // m_bFocusShown lets a later paint over a see-through channel remove this rectangle.
    if (m_bShowFocus && m_bHasFocus && m_bEnabled) {
        memDC.DrawFocusRect(&client);
        m_bFocusShown = TRUE;
    }
}

void CBitmapSlider::DrawChannel(CDC* dc, const CRect& client) {
    CBitmap* mask = m_bMaskedChannel ? &m_bmChannelMask : nullptr;
    // Without an active picture, or while disabled, the whole channel picture is stretched over
    // the client area.
    if (!m_bLitChannel || !m_bEnabled) {
        StretchPicture(dc, client, m_bmChannel, mask, CRect(0, 0, m_cxChannel, m_cyChannel));
        return;
    }
    // Before the thumb's centre from the active picture, after it from the
    // channel, each part taken from the same share of its picture.
    int centre = Scale().PixelOfPosition(m_nPosition);
    CBitmap* litMask = m_bMaskedChannel ? &m_bmChannelLitMask : nullptr;
    if (m_bVerticalLayout) {
        // Keeps the divisions below from dividing by zero when the client area has no height.
        int extent = client.Height() > 0 ? client.Height() : 1;
        StretchPicture(dc, CRect(client.left, client.top, client.right, client.top + centre), m_bmChannelLit, litMask,
                       CRect(0, 0, m_cxChannelLit, centre * m_cyChannelLit / extent));
        StretchPicture(dc, CRect(client.left, client.top + centre, client.right, client.bottom), m_bmChannel, mask,
                       CRect(0, centre * m_cyChannel / extent, m_cxChannel, m_cyChannel));
    } else {
        int extent = client.Width() > 0 ? client.Width() : 1;
        // Example: a 200-pixel client, centre 50 and a 400-pixel active picture. Pixels 0..50 show
        // source columns 0..100 of the active picture, and the rest shows the channel from a
        // quarter of its width onward.
        StretchPicture(dc, CRect(client.left, client.top, client.left + centre, client.bottom), m_bmChannelLit, litMask,
                       CRect(0, 0, centre * m_cxChannelLit / extent, m_cyChannelLit));
        StretchPicture(dc, CRect(client.left + centre, client.top, client.right, client.bottom), m_bmChannel, mask,
                       CRect(centre * m_cxChannel / extent, 0, m_cxChannel, m_cyChannel));
    }
}

void CBitmapSlider::DrawThumb(CDC* dc) {
    int centre = Scale().PixelOfPosition(m_nPosition);
    // The thumb is centred on the position's pixel along the axis and sits at the fixed track
    // offset across it. A 20-pixel thumb at centre 50 has its left edge at 40.
    int left = m_bVerticalLayout ? m_nTrackLeft : centre - m_cxThumb / 2;
    int top = m_bVerticalLayout ? centre - m_cyThumb / 2 : m_nTrackTop;
    // Without an opaque channel under it, the next paint puts back what the
    // thumb covers now.
    if (!m_bChannelLoaded || m_bMaskedChannel) {
        // The save bitmap is made once at thumb size and reused; SetBitmapThumb and OnDestroy
        // delete it.
        if (!m_bmThumbBg.m_hObject)
            m_bmThumbBg.CreateCompatibleBitmap(dc, m_cxThumb, m_cyThumb);
        CDC saved;
        saved.CreateCompatibleDC(dc);
        CBitmap* old = saved.SelectObject(&m_bmThumbBg);
        // Taken after the channel is drawn and before the thumb, so it holds what lies under the
        // thumb.
        saved.BitBlt(0, 0, m_cxThumb, m_cyThumb, dc, left, top, SRCCOPY);
        saved.SelectObject(old);
        m_xSavedBg = left;
        m_ySavedBg = top;
    }
    // The active thumb shows only while the mouse is captured and an active picture is loaded.
    bool lit = m_bCaptured && m_bLitThumb;
    CBitmap& picture = lit ? m_bmThumbLit : m_bmThumb;
    CBitmap* mask = m_bMaskedThumb ? (lit ? &m_bmThumbLitMask : &m_bmThumbMask) : nullptr;
    StretchPicture(dc, CRect(left, top, left + m_cxThumb, top + m_cyThumb), picture, mask,
                   CRect(0, 0, m_cxThumb, m_cyThumb));
}

void CBitmapSlider::OnLButtonDown(UINT flags, CPoint point) {
    if (!m_bEnabled)
        return;
    SetCapture();
    SetFocus();
    m_bCaptured = TRUE;
    // A click on the thumb keeps the grip; elsewhere the thumb's centre
    // jumps under the cursor.
    int offset = Along(point) - Scale().PixelOfPosition(m_nPosition);
    // A 20-pixel thumb gives halfThumb 10. A click 6 pixels past the centre keeps offset 6, so the
    // thumb does not jump; a click 15 pixels away gives 0.
    int halfThumb = Scale().thumbExtent / 2;
    m_nGripOffset = (offset > halfThumb || offset < -halfThumb) ? 0 : offset;
    // A click off the thumb moves it at once, so WM_SLIDER_MOVING is posted before
    // WM_SLIDER_PRESSED.
    OnMouseMove(flags, point);
    Invalidate();
    Notify(WM_SLIDER_PRESSED);
}

void CBitmapSlider::OnMouseMove(UINT, CPoint point) {
    if (!m_bCaptured || !m_bEnabled)
        return;
    SliderScale scale = Scale();
    // Subtracting the grip offset keeps the same point of the thumb under the cursor.
    int pixel = scale.ClampPixel(Along(point) - m_nGripOffset);
    // When the pixel is the same as now, no message is posted, so small mouse moves inside one
    // pixel post nothing.
    if (pixel == scale.PixelOfPosition(m_nPosition))
        return;
    m_nPosition = scale.ClampPosition(scale.PositionOfPixel(pixel));
    Invalidate();
    Notify(WM_SLIDER_MOVING);
}

void CBitmapSlider::OnLButtonUp(UINT, CPoint) {
    if (!m_bEnabled)
        return;
    ::ReleaseCapture();
    m_bCaptured = FALSE;
    Invalidate();
    Notify(WM_SLIDER_RELEASED);
}

UINT CBitmapSlider::OnGetDlgCode() {
    // Tab still moves between controls; every other key comes here.
    if (GetKeyState(VK_TAB) < 0)
        return CStatic::OnGetDlgCode();
    return DLGC_WANTALLKEYS;
}

void CBitmapSlider::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    if (!m_bEnabled)
        return;
    // Page keys move by m_nPageStep and arrows by one. Every handled key then posts
    // WM_SLIDER_RELEASED, even when clamping left the position unchanged.
    switch (key) {
    case VK_PRIOR:
        SetPos(m_nPosition - m_nPageStep);
        break;
    case VK_NEXT:
        SetPos(m_nPosition + m_nPageStep);
        break;
    case VK_END:
        SetPos(m_nRangeMax);
        break;
    case VK_HOME:
        SetPos(m_nRangeMin);
        break;
    case VK_LEFT:
    case VK_UP:
        SetPos(m_nPosition - 1);
        break;
    case VK_RIGHT:
    case VK_DOWN:
        SetPos(m_nPosition + 1);
        break;
    default:
        // Unhandled keys go to the base class and post nothing.
        CStatic::OnKeyDown(key, repeat, flags);
        return;
    }
    Notify(WM_SLIDER_RELEASED);
}

void CBitmapSlider::OnKillFocus(CWnd* newFocus) {
    CStatic::OnKillFocus(newFocus);
    m_bHasFocus = FALSE;
    Invalidate();
}

void CBitmapSlider::OnSetFocus(CWnd* oldFocus) {
    CStatic::OnSetFocus(oldFocus);
    m_bHasFocus = TRUE;
    Invalidate();
}

// Frees every GDI bitmap with the window and drops both loaded flags, so paints draw neither part
// until the setters run again.
void CBitmapSlider::OnDestroy() {
    CStatic::OnDestroy();
    for (CBitmap* bitmap : {&m_bmChannel, &m_bmChannelMask, &m_bmChannelLit, &m_bmChannelLitMask, &m_bmThumb,
                            &m_bmThumbMask, &m_bmThumbLit, &m_bmThumbLitMask, &m_bmThumbBg})
        bitmap->DeleteObject();
    m_bChannelLoaded = m_bThumbLoaded = FALSE;
}
