#include "main_dialog.h"

#include "event_view.h"

#include "mfc/paintdc.h"

void CMainDialog::OnPaint() {
    CPaintDC dc(this);
    PaintBelowPanel(dc.m_hDC);
    // The selected view last, so that its highlighted frame lies on top.
    for (int i = 0; i < m_nViewCount; ++i) {
        CEventView* view = View(i);
        if (view && i != m_nSelectedView)
            view->DrawFrame(dc.m_hDC);
    }
    if (CEventView* selected = View(m_nSelectedView))
        selected->DrawFrame(dc.m_hDC);
}

void CMainDialog::PaintBelowPanel(HDC dc) {
    const CRect panel = GetCtrlRect(kPanelKind);
    CRect client;
    GetClientRect(&client);
    const HBITMAP picture = m_panel.GetBitmapHandle();
    BITMAP size{};
    if (client.bottom <= panel.bottom || !picture || !GetObjectW(picture, sizeof(size), &size))
        return;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, picture);
    StretchBlt(dc, panel.left, panel.bottom, panel.Width(), client.bottom - panel.bottom, source, 0, size.bmHeight - 1,
               size.bmWidth, 1, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
}

HBRUSH CMainDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    // A child that answers its own colour message draws as it likes; the
    // dialog's answer is white whatever the child said.
    CDialog::OnCtlColor(dc, wnd, ctlColor);
    return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}
