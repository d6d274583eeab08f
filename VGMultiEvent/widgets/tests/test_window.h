#pragma once
// One visible top-level window per test suite that the widgets under test
// live in: it records the notifications they post, and its pixels can be
// read back. (Taking a top-level window off the screen costs Wine seconds
// without a window manager, so a suite shares one.)

#include "mfc/bitmap.h"
#include "mfc/wnd.h"

#include <windows.h>

#include <vector>

struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    friend bool operator==(const Posted& a, const Posted& b) {
        return a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
    }
};

class TestWindow : public CWnd {
public:
    static constexpr COLORREF kBackground = RGB(0, 128, 0);

    TestWindow();
    ~TestWindow() override;

    // Takes the posted messages of the given range from the queue.
    std::vector<Posted> TakePosted(UINT first, UINT last);
    // A pixel as the screen shows it, in a window's client coordinates,
    // once every pending paint of its top-level window is done.
    static COLORREF ScreenPixel(HWND wnd, int x, int y);

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()
};

// A pixel of one of the module's bitmap resources.
COLORREF ResourcePixel(UINT id, int x, int y);
// A pixel of a bitmap.
COLORREF BitmapPixel(HBITMAP bitmap, int x, int y);
