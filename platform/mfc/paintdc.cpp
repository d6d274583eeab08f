/*
 * Holds the device context from BeginPaint for one scope, then ends the paint and drops the handle
 * on destruction.
 */
#include "mfc/paintdc.h"

#include "mfc/wnd.h"

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) {
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC() {
    ::EndPaint(m_hWnd, &m_ps);
    Detach();
}
