#pragma once
// CBitmapSlider: a slider drawn from a channel bitmap and a thumb bitmap. It
// follows the mouse and the keyboard and tells its parent about presses,
// drags and releases by posted messages (wParam its control id, lParam the
// position).

#include "mfc/bitmap.h"
#include "mfc/static.h"
#include "portable/slider_scale.h"

constexpr UINT WM_SLIDER_MOVING = 10449;    // the position changed while dragging
constexpr UINT WM_SLIDER_RELEASED = 10450;  // button released, or a key moved it
constexpr UINT WM_SLIDER_PRESSED = 10451;   // button pressed on the slider

constexpr UINT IDB_SLIDER_CHANNEL = 235;
constexpr UINT IDB_SLIDER_THUMB = 236;

class CBitmapSlider : public CStatic {
public:
    // The channel and the thumb. An active bitmap (0: none) draws the channel
    // before the thumb, or the thumb while dragged; a transparent bitmap
    // leaves its pixels of transparentColor unpainted.
    BOOL SetBitmapChannel(UINT id = IDB_SLIDER_CHANNEL, UINT activeId = 0, BOOL transparent = FALSE,
                          COLORREF transparentColor = RGB(255, 0, 255));
    BOOL SetBitmapThumb(UINT id = IDB_SLIDER_THUMB, UINT activeId = 0, BOOL transparent = FALSE,
                        COLORREF transparentColor = RGB(255, 0, 255));

    void SetRange(int rangeMin, int rangeMax) {
        m_nRangeMin = rangeMin;
        m_nRangeMax = rangeMax;
    }
    void GetRange(int& rangeMin, int& rangeMax) const {
        rangeMin = m_nRangeMin;
        rangeMax = m_nRangeMax;
    }
    void SetPos(int position);
    int GetPos() const { return m_nPosition; }
    // A disabled slider takes no input and shows no thumb; disabling ends a
    // drag under way.
    void Enable(BOOL enable = TRUE);
    BOOL IsEnabled() const { return m_bEnabled; }
    BOOL IsDragging() const { return m_bCaptured; }

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnKillFocus(CWnd* newFocus);
    afx_msg void OnSetFocus(CWnd* oldFocus);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    SliderScale Scale() const;
    int Along(CPoint point) const { return m_bVerticalLayout ? point.y : point.x; }
    void TakeClientSize();
    void Notify(UINT message);
    void DrawChannel(CDC* dc, const CRect& client);
    void DrawThumb(CDC* dc);

    int m_nRangeMax = 100;
    int m_nRangeMin = 0;
    int m_nPosition = 0;
    int m_nPageStep = 20;
    CRect m_rcClient;
    int m_cxClient = 0;
    int m_cyClient = 0;
    int m_cxThumb = 0;
    int m_cyThumb = 0;
    int m_nTrackLeft = 0;
    int m_nTrackRight = 0;
    int m_nTrackTop = 0;
    int m_nTrackBottom = 0;
    int m_xSavedBg = -1;
    int m_ySavedBg = -1;
    int m_nGripOffset = 0;
    int m_cxChannelLit = 0;
    int m_cyChannelLit = 0;
    int m_cxChannel = 0;
    int m_cyChannel = 0;
    BOOL m_bVerticalLayout = FALSE;
    BOOL m_bLitChannel = FALSE;
    BOOL m_bLitThumb = FALSE;
    BOOL m_bMaskedChannel = FALSE;
    BOOL m_bMaskedThumb = FALSE;
    BOOL m_bThumbLoaded = FALSE;
    BOOL m_bChannelLoaded = FALSE;
    BOOL m_bCaptured = FALSE;
    BOOL m_bHasFocus = FALSE;
    BOOL m_bFocusShown = FALSE;
    BOOL m_bShowFocus = TRUE;
    BOOL m_bEnabled = TRUE;
    CBitmap m_bmChannel;
    CBitmap m_bmChannelMask;
    CBitmap m_bmChannelLit;
    CBitmap m_bmChannelLitMask;
    CBitmap m_bmThumb;
    CBitmap m_bmThumbMask;
    CBitmap m_bmThumbLit;
    CBitmap m_bmThumbLitMask;
    CBitmap m_bmThumbBg;
};
