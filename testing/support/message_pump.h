#pragma once
// Runs the calling thread's window messages while a test or a timing
// program waits for windows and threads to do their work.

#include <windows.h>

#include <functional>

// Runs the messages until done() or the time is up; true when done.
inline bool PumpUntil(const std::function<bool()> &done, DWORD limitMs) {
  const DWORD start = GetTickCount();
  MSG msg;
  while (!done()) {
    if (GetTickCount() - start >= limitMs) return false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  return true;
}

inline void PumpFor(DWORD ms) {
  PumpUntil([] { return false; }, ms);
}
