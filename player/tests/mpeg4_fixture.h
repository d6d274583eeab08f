#pragma once
// What the MPEG-4 player's tests share: libvlc2.dll's call log, a clock that
// records the player's waits instead of waiting, and an owner window that
// records the messages it gets.

#include "libvlc2/libvlc_test.h"
#include "player/mpeg4_player.h"
#include "player/player_clock.h"
#include "player/player_settings.h"

#include <windows.h>

#include <string>
#include <vector>

// The player's sleeps are recorded; its time reading advances 100 ms a call.
class RecordedClock {
public:
    RecordedClock() {
        sleeps().clear();
        now() = 0;
        m_previous = SetPlayerClock({&Sleep, &Time});
    }
    ~RecordedClock() { SetPlayerClock(m_previous); }

    static std::vector<DWORD>& sleeps() {
        static std::vector<DWORD> recorded;
        return recorded;
    }
    static DWORD& now() {
        static DWORD time = 0;
        return time;
    }

private:
    static void Sleep(DWORD milliseconds) { sleeps().push_back(milliseconds); }
    static DWORD Time() { return now() += 100; }
    PlayerClock m_previous;
};

// A top-level window that keeps the mouse messages it receives.
class OwnerWindow {
public:
    struct Message {
        UINT message;
        WPARAM wParam;
        int x, y;
        bool operator==(const Message&) const = default;
    };

    OwnerWindow(int x = 0, int y = 0, int width = 320, int height = 240) {
        static const ATOM windowClass = [] {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = &Procedure;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"Mpeg4TestOwner";
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
            return RegisterClassW(&wc);
        }();
        m_window = CreateWindowExW(0, MAKEINTATOM(windowClass), L"owner", WS_POPUP | WS_VISIBLE, x, y, width, height,
                                   nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        received().clear();
    }
    ~OwnerWindow() { DestroyWindow(m_window); }
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;

    HWND handle() const { return m_window; }
    static std::vector<Message>& received() {
        static std::vector<Message> messages;
        return messages;
    }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_MOUSEMOVE ||
            message == WM_LBUTTONDBLCLK)
            received().push_back(
                {message, wParam, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return DefWindowProcW(window, message, wParam, lParam);
    }
    HWND m_window = nullptr;
};
