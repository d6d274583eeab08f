#include "mfc/wnd.h"

#include "mfc/module.h"

#include <mutex>

namespace {

const wchar_t kWindowClassName[] = L"VgClassLayerWnd";

}  // namespace

CWnd::~CWnd() {
    if (m_created && m_hWnd)
        ::DestroyWindow(m_hWnd);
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
    if (m_created && hWnd)
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
    m_hWnd = nullptr;
    m_created = false;
    return hWnd;
}

BOOL CWnd::CreateEx(DWORD exStyle, const wchar_t* title, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id) {
    if (m_hWnd)
        return FALSE;
    static std::once_flag registered;
    std::call_once(registered, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &CWnd::RoutingWindowProc;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        wc.lpszClassName = kWindowClassName;
        RegisterClassExW(&wc);
    });
    HMENU menuOrId = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
    HWND hWnd = CreateWindowExW(exStyle, kWindowClassName, title, style, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top,
                                parent ? parent->m_hWnd : nullptr, menuOrId, AfxGetInstanceHandle(), this);
    return hWnd != nullptr;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    if (!m_created) {
        HWND hWnd = Detach();
        return ::DestroyWindow(hWnd);
    }
    return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::MoveWindow(const RECT& rect, BOOL repaint) {
    return ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

CWnd* CWnd::FromCreatedHandle(HWND hWnd) {
    if (!hWnd)
        return nullptr;
    wchar_t className[64] = {};
    if (!GetClassNameW(hWnd, className, 64) || wcscmp(className, kWindowClassName) != 0)
        return nullptr;
    return reinterpret_cast<CWnd*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CALLBACK CWnd::RoutingWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* wnd = static_cast<CWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        wnd->m_hWnd = hWnd;
        wnd->m_created = true;
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(wnd));
    }
    auto* wnd = reinterpret_cast<CWnd*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (!wnd)
        return DefWindowProcW(hWnd, message, wParam, lParam);
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        wnd->m_hWnd = nullptr;
        wnd->m_created = false;
        wnd->PostNcDestroy();
    }
    return result;
}
