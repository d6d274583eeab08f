#pragma once
// A lock that the thread holding it may take again, over a Win32 critical
// section, for std::lock_guard. It stands in for std::recursive_mutex, which
// under mingw-w64's thread library keeps an event handle once a thread has
// waited for it and never gives it back: a player made and deleted for every
// page a user opens would leave handles behind.

#include <windows.h>

class RecursiveLock {
public:
    RecursiveLock() { InitializeCriticalSection(&m_section); }
    ~RecursiveLock() { DeleteCriticalSection(&m_section); }
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    void lock() { EnterCriticalSection(&m_section); }
    void unlock() { LeaveCriticalSection(&m_section); }

private:
    CRITICAL_SECTION m_section;
};
