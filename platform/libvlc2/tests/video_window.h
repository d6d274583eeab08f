// A visible top-level window for pictures to land in, and the waits and
// pixel reads that tests of painting need.
#pragma once

#include <windows.h>

#include <functional>

#include "solid_jpeg.h"

class VideoWindow {
public:
    VideoWindow(int width, int height) {
        // Test programs run side by side on one screen: each takes a place of
        // its own, picked by its process id, so their windows rarely meet.
        const int slot = static_cast<int>(GetCurrentProcessId() / 4 % 16);
        m_window = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE | SS_BLACKRECT,
                                   slot % 4 * width, slot / 4 * height, width, height, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        Pump();
        // Black until a picture lands, whatever the window showed before.
        RECT client;
        GetClientRect(m_window, &client);
        HDC dc = GetDC(m_window);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(m_window, dc);
    }
    ~VideoWindow() { DestroyWindow(m_window); }
    VideoWindow(const VideoWindow&) = delete;
    VideoWindow& operator=(const VideoWindow&) = delete;

    HWND handle() const { return m_window; }

    Rgb Pixel(int x, int y) const {
        HDC dc = GetDC(m_window);
        const COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(m_window, dc);
        return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    }
    Rgb Centre() const {
        RECT client;
        GetClientRect(m_window, &client);
        return Pixel(client.right / 2, client.bottom / 2);
    }

    static void Pump() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

private:
    HWND m_window = nullptr;
};

// Pumps messages until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 15000) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;) {
        VideoWindow::Pump();
        if (condition())
            return true;
        if (GetTickCount64() >= end)
            return false;
        Sleep(10);
    }
}

// The frame number a frame-coloured pixel stands for; -1 for black.
inline int FrameOf(const Rgb& colour) {
    if (colour.red == 0 && colour.green == 0 && colour.blue == 0)
        return -1;
    return FrameFromColour(colour);
}
