/*
 * Implements IViewObject2 by drawing through the same OnDraw used for window painting, and stores
 * a single view advise sink with its aspects and flags.
 */
#include "mfc/olecontrol.h"

STDMETHODIMP COleControl::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC drawDc, LPCRECTL bounds, LPCRECTL,
                               BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) {
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!drawDc)
        return E_INVALIDARG;
    // Bounds come from the caller, or else from the window's client area. With neither, area is an
    // empty rectangle. The same rectangle is passed as both draw area and invalid area.
    CRect area;
    if (bounds)
        area.SetRect(bounds->left, bounds->top, bounds->right, bounds->bottom);
    else if (m_hWnd)
        ::GetClientRect(m_hWnd, &area);
    CDC dc;
    // Detach hands the HDC back so the CDC does not delete the caller's device context.
    dc.Attach(drawDc);
    OnDraw(&dc, area, area);
    dc.Detach();
    return S_OK;
}

STDMETHODIMP COleControl::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colors) {
    if (colors)
        *colors = nullptr;
    return S_FALSE;
}

STDMETHODIMP COleControl::Freeze(DWORD, LONG, void*, DWORD*) {
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::Unfreeze(DWORD) {
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
    // Only one sink is kept: a new one replaces the old, and null clears it.
    if (sink)
        sink->AddRef();
    if (m_viewSink)
        m_viewSink->Release();
    m_viewSink = sink;
    m_viewAspects = aspects;
    m_viewFlags = flags;
    return S_OK;
}

STDMETHODIMP COleControl::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
    if (aspects)
        *aspects = m_viewAspects;
    if (flags)
        *flags = m_viewFlags;
    if (sink) {
        *sink = m_viewSink;
        if (m_viewSink)
            m_viewSink->AddRef();
    }
    return S_OK;
}

STDMETHODIMP COleControl::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) {
    return GetExtent(aspect, size);
}
