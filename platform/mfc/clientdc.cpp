/*
 * Takes a window's client-area context with GetDC and gives it back with ReleaseDC, detached first
 * so ~CDC deletes nothing.
 */
#include "mfc/clientdc.h"

#include "mfc/wnd.h"

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) {
    Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC() {
    ::ReleaseDC(m_hWnd, Detach());
}
