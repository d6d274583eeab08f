#pragma once
// CCustButton: an owner-drawn button showing one of four bitmap resources
// (normal, hover, pressed, disabled), loaded at each drawing. A prepared
// button treats pure red as transparent and has the shape of its normal
// picture; a hint shows as a tooltip.

#include "mfc/button.h"
#include "mfc/tooltipctrl.h"

class CCustButton : public CButton {
public:
    CCustButton();
    ~CCustButton() override;

    void SetBitmaps(UINT normal, UINT hover, UINT pressed, UINT disabled);
    // Owner-drawn, red transparent, the window cut to the normal picture.
    void Prepare();
    void SetHint(const wchar_t* text);
    const CToolTipCtrl& Hint() const { return m_hint; }

    void DrawItem(LPDRAWITEMSTRUCT item) override;

protected:
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg LRESULT OnMouseLeave(WPARAM, LPARAM);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    BOOL m_bMouseInside = FALSE;
    TRACKMOUSEEVENT m_trackEvent{};
    UINT m_nBmpNormal = 0;
    UINT m_nBmpHover = 0;
    UINT m_nBmpPressed = 0;
    UINT m_nBmpDisabled = 0;
    BOOL m_bDrawHover = FALSE;
    BOOL m_bTransparent = FALSE;
    COLORREF m_crTransparent = 0;
    CToolTipCtrl m_hint;
};
