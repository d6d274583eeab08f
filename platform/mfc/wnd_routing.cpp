/*
 * Binds windows to CWnd objects. A window property stores the object, and Begin swaps the window
 * procedure for Router, which passes each message to the object's WindowProc. A thread-local CBT
 * hook, armed by StartCreationHook, binds a window being created before it gets any message.
 * Router undoes the binding on WM_NCDESTROY and then calls PostNcDestroy.
 */
#include "wnd_routing.h"

namespace {

const wchar_t kObjectProperty[] = L"VgClassLayerObject";

// The object waiting for the window this thread is about to create, and the
// hook that hands it the window before its first message.
thread_local CWnd* t_windowBeingCreated = nullptr;
thread_local HHOOK t_creationHook = nullptr;

LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam) {
    // Only the first window created after Start takes the object; clearing it stops further
    // windows this thread creates from binding to the same object.
    if (code == HCBT_CREATEWND && t_windowBeingCreated) {
        CWnd* wnd = t_windowBeingCreated;
        t_windowBeingCreated = nullptr;
        CWndRouting::Begin(wnd, reinterpret_cast<HWND>(wParam));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

void CWndRouting::Begin(CWnd* wnd, HWND hWnd) {
    wnd->m_hWnd = hWnd;
    // The property is set before the procedure is swapped, so Router finds the object from its
    // very first message.
    SetPropW(hWnd, kObjectProperty, wnd);
    wnd->PreSubclassWindow();
    wnd->m_pfnSuper = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWndRouting::Router)));
}

void CWndRouting::End(CWnd* wnd) {
    if (IsWindow(wnd->m_hWnd)) {
        SetWindowLongPtrW(wnd->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(wnd->m_pfnSuper));
        RemovePropW(wnd->m_hWnd, kObjectProperty);
    }
    wnd->m_pfnSuper = nullptr;
}

CWnd* CWndRouting::ObjectOf(HWND hWnd) {
    return hWnd ? static_cast<CWnd*>(GetPropW(hWnd, kObjectProperty)) : nullptr;
}

bool CWndRouting::StartCreationHook(CWnd* wnd) {
    t_windowBeingCreated = wnd;
    // Nested creations share the outer hook, and only the call that installed it removes it.
    if (t_creationHook)
        return false;  // an outer creation on this thread already hooks
    t_creationHook = SetWindowsHookExW(WH_CBT, &CreationHook, nullptr, GetCurrentThreadId());
    return true;
}

void CWndRouting::StopCreationHook(bool installedHere) {
    t_windowBeingCreated = nullptr;
    if (installedHere && t_creationHook) {
        UnhookWindowsHookEx(t_creationHook);
        t_creationHook = nullptr;
    }
}

LRESULT CALLBACK CWndRouting::Router(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = ObjectOf(hWnd);
    if (!wnd)
        return DefWindowProcW(hWnd, message, wParam, lParam);
    // The outer message is saved and restored because WindowProc may send messages that re-enter
    // Router for this window and overwrite m_currentMsg.
    MSG outer = wnd->m_currentMsg;
    wnd->m_currentMsg = MSG{hWnd, message, wParam, lParam, 0, {0, 0}};
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    wnd->m_currentMsg = outer;
    // PostNcDestroy may delete the object, so the bindings are cleared before it and wnd is not
    // touched after it.
    if (message == WM_NCDESTROY) {
        End(wnd);
        wnd->m_hWnd = nullptr;
        wnd->m_created = false;
        wnd->PostNcDestroy();  // may delete the object
    }
    return result;
}
