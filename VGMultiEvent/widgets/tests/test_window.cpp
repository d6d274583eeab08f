/*
 * Implements the shared test parent: a 400 × 300 popup that clips its children and fills its
 * client area with kBackground. It also provides helpers that drain posted notes and read pixels
 * from the screen, from a bitmap, or from a bitmap resource.
 */
#include "test_window.h"

BEGIN_MESSAGE_MAP(TestWindow, CWnd)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

TestWindow::TestWindow() {
    CreateEx(0, L"widgets", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 400, 300), nullptr, 0);
}

TestWindow::~TestWindow() {
    DestroyWindow();
}

BOOL TestWindow::OnEraseBkgnd(CDC* dc) {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kBackground);
    return TRUE;
}

std::vector<Posted> TestWindow::TakePosted(UINT first, UINT last) {
    std::vector<Posted> posted;
    MSG msg;
    // Removes only this window's messages within [first, last], in queue order, until none are
    // left.
    while (PeekMessageW(&msg, m_hWnd, first, last, PM_REMOVE))
        posted.push_back(Posted{msg.message, msg.wParam, msg.lParam});
    return posted;
}

COLORREF TestWindow::ScreenPixel(HWND wnd, int x, int y) {
    ::RedrawWindow(GetAncestor(wnd, GA_ROOT), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    HDC dc = ::GetDC(wnd);
    COLORREF colour = GetPixel(dc, x, y);
    ::ReleaseDC(wnd, dc);
    return colour;
}

COLORREF BitmapPixel(HBITMAP bitmap, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    COLORREF colour = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return colour;
}

COLORREF ResourcePixel(UINT id, int x, int y) {
    CBitmap bitmap;
    // A resource that does not load gives CLR_INVALID rather than a pixel.
    if (!bitmap.LoadBitmap(id))
        return CLR_INVALID;
    return BitmapPixel(bitmap, x, y);
}
