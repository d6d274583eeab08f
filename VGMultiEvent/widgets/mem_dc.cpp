/*
 * The constructor either sets up an off-screen bitmap the size of the area in device pixels, with
 * the target's mapping copied, or, for a printer, wraps the target's own handle. The destructor
 * copies the area back and restores the old bitmap, or detaches the borrowed handle.
 */
#include "mem_dc.h"

CMemDC::CMemDC(CDC* dc, const RECT* rect, BOOL copyFirst) : m_pTargetDC(dc), m_bOffscreen(!dc->IsPrinting()) {
    if (rect)
        m_rcArea = *rect;
    else
        dc->GetClipBox(&m_rcArea);
    if (m_bOffscreen) {
        CreateCompatibleDC(dc);
        // The bitmap needs a size in device pixels, so the area is converted to device units to
        // size it and then back to logical units.
        dc->LPtoDP(&m_rcArea);
        m_bmpOffscreen.CreateCompatibleBitmap(dc, m_rcArea.Width(), m_rcArea.Height());
        m_pPrevBitmap = SelectObject(&m_bmpOffscreen);
        SetMapMode(dc->GetMapMode());
        SetWindowExt(dc->GetWindowExt());
        SetViewportExt(dc->GetViewportExt());
        dc->DPtoLP(&m_rcArea);
        // The window origin is the area's top-left, so logical (8, 8) of an area (8, 8, 40, 40)
        // lands on the bitmap's pixel (0, 0).
        SetWindowOrg(m_rcArea.left, m_rcArea.top);
    } else {
        // A printer draws no flicker: draw straight onto it.
        Attach(dc->m_hDC);
    }
    if (copyFirst) {
        // Copies the target's current pixels into the same logical place in the memory DC.
        BitBlt(m_rcArea.left, m_rcArea.top, m_rcArea.Width(), m_rcArea.Height(), dc, m_rcArea.left, m_rcArea.top,
               SRCCOPY);
    } else {
        SetBkMode(TRANSPARENT);
        FillSolidRect(&m_rcArea, dc->GetBkColor());
    }
}

CMemDC::~CMemDC() {
    if (m_bOffscreen) {
        m_pTargetDC->BitBlt(m_rcArea.left, m_rcArea.top, m_rcArea.Width(), m_rcArea.Height(), this, m_rcArea.left,
                            m_rcArea.top, SRCCOPY);
        SelectObject(m_pPrevBitmap);
    } else {
        // Detaching keeps the CDC destructor from deleting a handle that belongs to the target.
        Detach();
    }
}
