/*
 * Drives in-place and UI activation against the container's IOleInPlaceSite and implements the
 * in-place object and active object interfaces. InPlaceActivate gets the site, frame and UI
 * window, creates or reparents the child window and may UI-activate. InPlaceDeactivate undoes this
 * through UIDeactivate, DestroyWindow and ReleaseInPlaceSite. A non-null m_inPlaceSite marks the
 * control as in-place active, and m_uiActive marks UI activation, which is only entered through
 * InPlaceActivate. Painting goes through OnDraw, with a separate device-context-in-wParam path for
 * superclassed controls.
 */
#include "mfc/olecontrol.h"

#include "mfc/module.h"
#include "mfc/paintdc.h"

HRESULT COleControl::InPlaceActivate(LONG verb) {
    if (!m_clientSite)
        return E_UNEXPECTED;
    bool newlyActive = false;
    bool redraw = true;
    if (!m_inPlaceSite) {
        if (FAILED(m_clientSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&m_inPlaceSite))))
            return E_NOINTERFACE;
        // Only S_OK counts as permission. S_FALSE from the site also releases the site and fails
        // the activation.
        if (m_inPlaceSite->CanInPlaceActivate() != S_OK) {
            ReleaseInPlaceSite();
            return E_FAIL;
        }
        IOleInPlaceSiteEx* siteEx = nullptr;
        // With the no-flicker flag and an IOleInPlaceSiteEx, the site can report that no redraw is
        // needed, which skips the InvalidateRect below.
        if ((GetControlFlags() & noFlickerActivate) &&
            SUCCEEDED(m_inPlaceSite->QueryInterface(IID_IOleInPlaceSiteEx, reinterpret_cast<void**>(&siteEx)))) {
            BOOL noRedraw = FALSE;
            siteEx->OnInPlaceActivateEx(&noRedraw, 0);
            redraw = !noRedraw;
            siteEx->Release();
        } else {
            m_inPlaceSite->OnInPlaceActivate();
        }
        newlyActive = true;
    }

    HWND parent = nullptr;
    RECT position{}, clip{};
    OLEINPLACEFRAMEINFO frameInfo{};
    frameInfo.cb = sizeof(frameInfo);
    if (FAILED(m_inPlaceSite->GetWindow(&parent))) {
        InPlaceDeactivate();
        return E_FAIL;
    }
    // A fresh activation drops any leftover frame and UI window and takes new ones, with the
    // starting position, from the site. A repeat activation instead reads the existing window's
    // screen rectangle and maps both corners into the parent's client coordinates. If neither case
    // applies, position stays an empty rectangle.
    if (newlyActive) {
        if (m_frame)
            m_frame->Release();
        if (m_uiWindow)
            m_uiWindow->Release();
        m_frame = nullptr;
        m_uiWindow = nullptr;
        m_inPlaceSite->GetWindowContext(&m_frame, &m_uiWindow, &position, &clip, &frameInfo);
    } else if (m_hWnd) {
        ::GetWindowRect(m_hWnd, &position);
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&position), 2);
    }

    if (!m_hWnd && !CreateControlWindow(parent, position)) {
        InPlaceDeactivate();
        return E_FAIL;
    }
    if (::GetParent(m_hWnd) != parent)
        ::SetParent(m_hWnd, parent);
    ::ShowWindow(m_hWnd, SW_SHOW);
    if (newlyActive && redraw)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);

    // UI activation happens at most once per activation, and the flag is set before the site is
    // called. name stays null if GetUserType fails, and CoTaskMemFree accepts null.
    if (verb == OLEIVERB_UIACTIVATE && !m_uiActive) {
        m_uiActive = true;
        m_inPlaceSite->OnUIActivate();
        LPOLESTR name = nullptr;
        GetUserType(USERCLASSTYPE_SHORT, &name);
        if (m_frame)
            m_frame->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), name);
        if (m_uiWindow)
            m_uiWindow->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), name);
        CoTaskMemFree(name);
        ::SetFocus(m_hWnd);
    }
    return S_OK;
}

BOOL COleControl::CreateControlWindow(HWND parent, const RECT& position) {
    CREATESTRUCTW cs{};
    cs.style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    cs.x = position.left;
    cs.y = position.top;
    cs.cx = position.right - position.left;
    cs.cy = position.bottom - position.top;
    cs.hwndParent = parent;
    cs.hInstance = AfxGetInstanceHandle();
    if (!PreCreateWindow(cs))
        return FALSE;
    CRect rect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy);
    return CreateEx(cs.dwExStyle, IsSubclassedControl() ? cs.lpszClass : nullptr, cs.lpszName, cs.style, rect,
                    CWnd::FromHandle(parent), 0);
}

LRESULT COleControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A nonzero wParam carries a device context, as DoSuperclassPaint sends. That case is left to
    // CWnd::WindowProc instead of opening a CPaintDC paint cycle.
    if (message == WM_PAINT && wParam == 0) {
        CPaintDC dc(this);
        CRect client;
        ::GetClientRect(m_hWnd, &client);
        OnDraw(&dc, client, CRect(dc.m_ps.rcPaint));
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void COleControl::DoSuperclassPaint(CDC* dc, const CRect& bounds) {
    if (!m_hWnd || !dc)
        return;
    POINT origin;
    // Shifts the origin by the top-left of bounds so output drawn at the window origin lands
    // inside bounds, then restores the old origin. With bounds starting at (10,20), a pixel drawn
    // at (0,0) appears at (10,20).
    OffsetViewportOrgEx(dc->m_hDC, bounds.left, bounds.top, &origin);
    DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(dc->m_hDC), 0);
    SetViewportOrgEx(dc->m_hDC, origin.x, origin.y, nullptr);
}

void COleControl::ReleaseInPlaceSite() {
    if (m_frame)
        m_frame->Release();
    if (m_uiWindow)
        m_uiWindow->Release();
    if (m_inPlaceSite)
        m_inPlaceSite->Release();
    m_frame = nullptr;
    m_uiWindow = nullptr;
    m_inPlaceSite = nullptr;
}

STDMETHODIMP COleControl::GetWindow(HWND* window) {
    if (!window)
        return E_POINTER;
    *window = m_hWnd;
    return m_hWnd ? S_OK : E_FAIL;
}

STDMETHODIMP COleControl::ContextSensitiveHelp(BOOL) {
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::InPlaceDeactivate() {
    if (!m_inPlaceSite)
        return S_OK;
    // Holds a self-reference because site callbacks may release the control. The site is kept
    // alive in a local so it can still be notified after the members are cleared. Repeat calls
    // return early once m_inPlaceSite is null.
    AddRef();
    UIDeactivate();
    DestroyWindow();
    IOleInPlaceSite* site = m_inPlaceSite;
    site->AddRef();
    ReleaseInPlaceSite();
    site->OnInPlaceDeactivate();
    site->Release();
    Release();
    return S_OK;
}

STDMETHODIMP COleControl::UIDeactivate() {
    if (!m_uiActive)
        return S_OK;
    // Cleared before calling out so a re-entrant call returns at once.
    m_uiActive = false;
    if (m_frame)
        m_frame->SetActiveObject(nullptr, nullptr);
    if (m_uiWindow)
        m_uiWindow->SetActiveObject(nullptr, nullptr);
    if (m_inPlaceSite)
        m_inPlaceSite->OnUIDeactivate(FALSE);
    return S_OK;
}

// The clip rectangle is ignored. Without a window the call succeeds and does nothing.
STDMETHODIMP COleControl::SetObjectRects(LPCRECT position, LPCRECT) {
    if (!position)
        return E_POINTER;
    if (m_hWnd)
        ::MoveWindow(m_hWnd, position->left, position->top, position->right - position->left,
                     position->bottom - position->top, TRUE);
    return S_OK;
}

STDMETHODIMP COleControl::ReactivateAndUndo() {
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::TranslateAccelerator(LPMSG) {
    return S_FALSE;
}

STDMETHODIMP COleControl::OnFrameWindowActivate(BOOL) {
    return S_OK;
}

STDMETHODIMP COleControl::OnDocWindowActivate(BOOL) {
    return S_OK;
}

STDMETHODIMP COleControl::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) {
    return S_OK;
}

STDMETHODIMP COleControl::EnableModeless(BOOL) {
    return S_OK;
}
