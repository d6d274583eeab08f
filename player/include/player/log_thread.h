#pragma once
// CLogThread: the one debug-log thread of a control module. Any thread hands
// it a line with Log; the thread appends the queued lines to the log file
// once a second, each as "YYYY-MM-DD hh:mm:ss  message" ending in CR LF.
//
// Lifetime: the module's log thread is made by the first control that starts
// with the "debug" marker and reused by every later one; no control deletes
// it, since threads of other controls may still be logging. While it runs
// the module reports that it cannot be unloaded (PlayerBaseCanUnloadNow), and
// StopDebugLog ends it when the module goes away.

#include "player/base_thread.h"
#include "player/player_settings.h"

#include <windows.h>

#include <string>

constexpr int kLogLineChars = 1024;
// Lines queued before a caller writes them out itself; while the log file
// cannot be opened, further lines are refused.
constexpr int kMaxQueuedLogLines = 10000;

struct LogLine {
    std::wstring text;
    LogLine* next = nullptr;
};

class CLogThread : public CBaseThread {
public:
    CLogThread();
    // Writes what is queued, stops the thread, closes the mutex.
    ~CLogThread() override;

    // Writes out the queue, stops the thread and refuses further lines.
    void Destroy() override;
    void Run() override;

    // Sets the log file's full path and starts the thread: 1 on success. An
    // empty path, or a thread that cannot be made, gives 0.
    BOOL Start(const wchar_t* path);
    // Queues one line (the message is cut at 1023 characters): 1 when queued,
    // 0 when the format is empty, the log was destroyed, the queue is full
    // while the file cannot be opened, or the mutex could not be had within
    // five seconds. A full queue is written out by the caller first.
    BOOL Log(const wchar_t* format, ...);
    // Appends the queued lines to the file; the caller holds m_hMutex. 0 when
    // the file cannot be opened: the lines then stay queued.
    BOOL Flush();

    wchar_t m_szPath[kLogLineChars] = {};
    LogLine* m_pHead = nullptr;
    LogLine* m_pTail = nullptr;
    bool m_bEnabled = true;
    HANDLE m_hMutex = nullptr;  // guards m_szPath, the queue and m_bEnabled

private:
    void DropQueue();
    int m_nQueued = 0;
};

// Logs through the module's log thread when the "debug" marker was present;
// without it, costs one test.
template <typename... Args> void DebugLog(const wchar_t* format, Args... args) {
    if (!g_bDebug)
        return;
    if (CLogThread* log = g_pLogThread)
        log->Log(format, args...);
}

// A control's start-up of the log: LoadSettings, then with the "debug"
// marker the module's log thread on "<settings>\Logs\VeltSurv_<name>.log",
// the banner line and the version line. controlName is "VGMultiEvent" or
// "VGResource".
void StartControlLog(const char* controlName);

// False while the module's log thread exists: a DLL answers its unload
// query with this.
bool PlayerBaseCanUnloadNow();

// Writes out and ends the module's log thread; for the module's unloading,
// when no other thread of the module logs any more.
void StopDebugLog();
