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
    m_window = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE | SS_BLACKRECT, slot % 4 * width,
                               slot / 4 * height, width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    Pump();
    // Black until a picture lands, whatever the window showed before.
    RECT client;
    GetClientRect(m_window, &client);
    HDC dc = GetDC(m_window);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(m_window, dc);
  }
  ~VideoWindow() { DestroyWindow(m_window); }
  VideoWindow(const VideoWindow &) = delete;
  VideoWindow &operator=(const VideoWindow &) = delete;

  HWND handle() const { return m_window; }

  Rgb Pixel(int x, int y) const;
  Rgb Centre() const;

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

// A pixel of a window's client area as the screen shows it.
inline Rgb WindowPixel(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

inline Rgb WindowCentre(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  return WindowPixel(window, client.right / 2, client.bottom / 2);
}

inline Rgb VideoWindow::Pixel(int x, int y) const { return WindowPixel(m_window, x, y); }

inline Rgb VideoWindow::Centre() const { return WindowCentre(m_window); }

// Pumps messages until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()> &condition, int milliseconds = 15000) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  for (;;) {
    VideoWindow::Pump();
    if (condition()) return true;
    if (GetTickCount64() >= end) return false;
    Sleep(10);
  }
}

// The frame number a frame-coloured pixel stands for (frame colours all
// have blue 128); -1 for any other colour, such as the empty window's.
inline int FrameOf(const Rgb &colour) {
  if (colour.blue < 116 || colour.blue > 140) return -1;
  return FrameFromColour(colour);
}
