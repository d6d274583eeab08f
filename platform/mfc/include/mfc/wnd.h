#pragma once
// CWnd: one C++ object per window. A window made with CreateEx sends every
// message to the object's WindowProc; a window made elsewhere can be
// wrapped with Attach, which leaves its messages where they were.

#include "mfc/geometry.h"

#include <windows.h>

class CWnd {
public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    // Destroys the window when this object created it.
    virtual ~CWnd();

    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // Wraps (and Detach releases) a window this object does not own.
    BOOL Attach(HWND hWnd);
    HWND Detach();

    // Makes a window of the layer's own class. A child needs a parent and
    // WS_CHILD in style; id becomes its control identifier.
    BOOL CreateEx(DWORD exStyle, const wchar_t* title, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id);
    BOOL DestroyWindow();

    BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
    BOOL MoveWindow(const RECT& rect, BOOL repaint = TRUE);
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
    void GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::PostMessageW(m_hWnd, message, wParam, lParam);
    }

    // The object of a window made with CreateEx; null for any other window.
    static CWnd* FromCreatedHandle(HWND hWnd);

protected:
    // Every message of a window made with CreateEx. The default is the
    // system's default processing; derived classes handle what they need
    // and pass the rest here.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Called once the window is gone (after WM_NCDESTROY); m_hWnd is null.
    virtual void PostNcDestroy() {}

private:
    static LRESULT CALLBACK RoutingWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    bool m_created = false;
};
