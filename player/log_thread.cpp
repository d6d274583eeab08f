#include "player/log_thread.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

// An abandoned mutex (its owner thread ended while holding it) is ours now;
// treating it as a failure would leave it locked for good.
bool LockLogMutex(HANDLE mutex, DWORD timeoutMs) {
    DWORD result = WaitForSingleObject(mutex, timeoutMs);
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

// The log file holds the lines in the system's ANSI code page, as the wide
// text is given to "%S".
std::string ToAnsi(const std::wstring& text) {
    if (text.empty())
        return {};
    int length = static_cast<int>(text.size());
    int bytes = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), length, ansi.data(), bytes, nullptr, nullptr);
    return ansi;
}

}  // namespace

CLogThread::CLogThread() : m_hMutex(CreateMutexW(nullptr, FALSE, nullptr)) {}

CLogThread::~CLogThread() {
    Destroy();
    if (m_hMutex)
        CloseHandle(m_hMutex);
}

BOOL CLogThread::Start(const wchar_t* path) {
    LockLogMutex(m_hMutex, INFINITE);
    if (!path || !*path) {
        ReleaseMutex(m_hMutex);
        return 0;
    }
    wcsncpy(m_szPath, path, kLogLineChars - 1);
    m_szPath[kLogLineChars - 1] = L'\0';
    CBaseThread::Create(0);
    ReleaseMutex(m_hMutex);
    if (!m_hThread) {
        Destroy();
        return 0;
    }
    return 1;
}

BOOL CLogThread::Log(const wchar_t* format, ...) {
    if (!LockLogMutex(m_hMutex, 5000))
        return 0;
    if (!format || !*format || !m_bEnabled) {
        ReleaseMutex(m_hMutex);
        return 0;
    }
    // A full queue is written out here rather than wait for the next second;
    // only lines that cannot reach the file (it cannot be opened) are lost.
    if (m_nQueued >= kMaxQueuedLogLines && (!Flush() || m_nQueued >= kMaxQueuedLogLines)) {
        ReleaseMutex(m_hMutex);
        return 0;
    }

    __time64_t now = _time64(nullptr);
    tm local{};
    _localtime64_s(&local, &now);

    wchar_t message[kLogLineChars];
    va_list args;
    va_start(args, format);
    // The runtime's own bounded formatting: Microsoft's "%s"/"%S" rules, and
    // a longer message is cut at 1023 characters.
    _vsnwprintf(message, kLogLineChars - 1, format, args);
    va_end(args);
    message[kLogLineChars - 1] = L'\0';

    wchar_t line[kLogLineChars];
    wsprintfW(line, L"%04d-%02d-%02d %02d:%02d:%02d  %s", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
              local.tm_hour, local.tm_min, local.tm_sec, message);

    auto* node = new LogLine{line, nullptr};
    if (m_pTail)
        m_pTail->next = node;
    else
        m_pHead = node;
    m_pTail = node;
    ++m_nQueued;

    ReleaseMutex(m_hMutex);
    return 1;
}

BOOL CLogThread::Flush() {
    if (!m_pHead)
        return 1;
    // The wide path reaches folders whose names the ANSI code page lacks.
    FILE* file = _wfopen(m_szPath, L"ab");
    if (!file)
        return 0;
    while (LogLine* line = m_pHead) {
        m_pHead = line->next;
        std::string bytes = ToAnsi(line->text);
        bytes += "\r\n";
        fwrite(bytes.data(), 1, bytes.size(), file);
        delete line;
    }
    m_pTail = nullptr;
    m_nQueued = 0;
    fclose(file);
    return 1;
}

void CLogThread::Run() {
    for (;;) {
        DWORD result = WaitForSingleObject(EKillThread, 1000);
        if (result == WAIT_OBJECT_0)
            return;
        if (result == WAIT_TIMEOUT && LockLogMutex(m_hMutex, 5000)) {
            Flush();
            ReleaseMutex(m_hMutex);
        }
    }
}

void CLogThread::Destroy() {
    // The queue is written and closed under the mutex, but the thread is
    // stopped outside it: a log thread waiting for the mutex could not see
    // the kill event and would be ended by force.
    LockLogMutex(m_hMutex, INFINITE);
    m_bEnabled = false;
    Flush();
    DropQueue();
    ReleaseMutex(m_hMutex);
    CBaseThread::Destroy();
}

void CLogThread::DropQueue() {
    while (LogLine* line = m_pHead) {
        m_pHead = line->next;
        delete line;
    }
    m_pTail = nullptr;
    m_nQueued = 0;
}
