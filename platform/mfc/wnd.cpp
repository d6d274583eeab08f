/*
 * Creates, attaches, subclasses and destroys the windows behind CWnd objects. CreateEx binds the
 * new window through the creation hook and sets m_created, so the object owns it. Attach only
 * stores the handle. SubclassWindow routes an existing window without owning it. m_pfnSuper is
 * non-null while the window is routed, and the destructor, Detach and DestroyWindow each act on
 * these two fields.
 */
#include "mfc/wnd.h"

#include "mfc/module.h"
#include "wnd_routing.h"

#include <mutex>

namespace {

const wchar_t kWindowClassName[] = L"VgClassLayerWnd";

// The layer's own plain window class: its own processing is the system's
// default, which the router passes unhandled messages to.
const wchar_t* PlainWindowClass() {
    // call_once registers the class once per process, even when several threads create their first
    // window at the same time.
    static std::once_flag registered;
    std::call_once(registered, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        wc.lpszClassName = kWindowClassName;
        RegisterClassExW(&wc);
    });
    return kWindowClassName;
}

}  // namespace

// An attached window (no m_pfnSuper) is left alone; an owned one is destroyed, which ends routing
// through WM_NCDESTROY; a subclassed one gets its procedure back.
CWnd::~CWnd() {
    if (!m_hWnd || !m_pfnSuper)
        return;
    if (m_created)
        ::DestroyWindow(m_hWnd);
    else
        UnsubclassWindow();
}

BOOL CWnd::Attach(HWND hWnd) {
    if (m_hWnd || !hWnd)
        return FALSE;
    m_hWnd = hWnd;
    m_created = false;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND hWnd = m_hWnd;
    if (m_pfnSuper)
        CWndRouting::End(this);
    m_hWnd = nullptr;
    m_created = false;
    return hWnd;
}

BOOL CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
    if (m_hWnd)
        return FALSE;
    // The menu argument carries the control id only for child windows; for other windows it would
    // be read as a menu handle.
    HMENU menuOrId = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
    bool installed = CWndRouting::StartCreationHook(this);
    HWND hWnd = CreateWindowExW(exStyle, className ? className : PlainWindowClass(), title, style, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                                menuOrId, AfxGetInstanceHandle(), param);
    // Stopping clears the waiting object even when creation failed, so a later window can't bind
    // to this object.
    CWndRouting::StopCreationHook(installed);
    if (hWnd)
        m_created = true;
    return hWnd != nullptr;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    // An attached window never passes through Router, so Detach clears the object before the
    // handle is destroyed; a routed one is cleared by Router on WM_NCDESTROY.
    if (!m_pfnSuper) {
        HWND hWnd = Detach();
        return ::DestroyWindow(hWnd);
    }
    return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    // Also refuses a window that some object already routes.
    if (m_hWnd || !hWnd || !IsWindow(hWnd) || CWndRouting::ObjectOf(hWnd))
        return FALSE;
    CWndRouting::Begin(this, hWnd);
    m_created = false;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    return parent && SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow() {
    // Gives back only a subclassed window; a created one stays routed until it is destroyed.
    return m_pfnSuper && !m_created ? Detach() : nullptr;
}

BOOL CWnd::MoveWindow(const RECT& rect, BOOL repaint) {
    return ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
    DWORD style = GetStyle();
    DWORD changed = (style & ~remove) | add;
    // Nothing changes, and FALSE comes back, when the new style equals the old one; the later
    // SetWindowPos only applies swpFlags and never moves, sizes, reorders or activates.
    if (changed == style)
        return FALSE;
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(changed));
    if (swpFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, swpFlags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}
