/*
 * Copies a window's client area into an off-screen bitmap and writes that bitmap as a PNG file
 * through GDI+, returning whether the save succeeded. An empty client area, such as a minimized
 * window's, gives false before any GDI object is created. GDI+ is started and shut down around
 * this one save.
 */
#include "screenshot.h"

#include <objbase.h>
#include <gdiplus.h>

namespace {

// GDI+'s PNG encoder, {557CF406-1A04-11D3-9A73-0000F81EF32E}.
const CLSID kPngEncoder = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

}  // namespace

bool SaveWindowPng(HWND window, const std::wstring& path) {
    RECT client{};
    GetClientRect(window, &client);
    int width = client.right - client.left;
    int height = client.bottom - client.top;
    if (width <= 0 || height <= 0)
        return false;

    HDC windowDc = GetDC(window);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    HBITMAP picture = CreateCompatibleBitmap(windowDc, width, height);
    // BitBlt can draw into the bitmap only while it is selected into the memory DC. It is
    // deselected again before DeleteDC so that it outlives the DC.
    HGDIOBJ previous = SelectObject(memoryDc, picture);
    BitBlt(memoryDc, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
    SelectObject(memoryDc, previous);
    DeleteDC(memoryDc);
    ReleaseDC(window, windowDc);

    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    bool saved = false;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) {
        {
            // The Bitmap lives in its own scope so that it is destroyed before GdiplusShutdown.
            // The HBITMAP is deleted separately afterwards.
            Gdiplus::Bitmap bitmap(picture, nullptr);
            saved = bitmap.Save(path.c_str(), &kPngEncoder, nullptr) == Gdiplus::Ok;
        }
        Gdiplus::GdiplusShutdown(token);
    }
    DeleteObject(picture);
    return saved;
}
