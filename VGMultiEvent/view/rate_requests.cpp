#include "rate_requests.h"

#include "answering_wait.h"

#include <algorithm>
#include <utility>

RateRequests::RateRequests(Asker ask, Clock clock)
    : m_ask(std::move(ask)), m_clock(std::move(clock)), m_hEnding(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

RateRequests::~RateRequests() {
    End();
    if (m_hThread)
        CloseHandle(m_hThread);
    if (m_hEnding)
        CloseHandle(m_hEnding);
}

void RateRequests::Ask(int rate) {
    std::lock_guard lock(m_lock);
    AskLocked(rate);
}

bool RateRequests::AskWhenDue(int rate) {
    std::lock_guard lock(m_lock);
    if (m_bRunning || m_waiting || m_clock() < m_dueAt)
        return false;
    AskLocked(rate);
    return true;
}

void RateRequests::AskLocked(int rate) {
    m_waiting = rate;
    if (m_bRunning)
        return;
    // A thread that has let go of the requests touches nothing more.
    if (m_hThread)
        CloseHandle(m_hThread);
    m_hThread = CreateThread(nullptr, 0, &ThreadProc, this, 0, nullptr);
    m_bRunning = m_hThread != nullptr;
    if (!m_bRunning)
        m_waiting.reset();  // lost like a refused rate; the next one tries again
}

bool RateRequests::Busy() const {
    std::lock_guard lock(m_lock);
    return m_bRunning || m_waiting;
}

void RateRequests::DropWaiting() {
    std::lock_guard lock(m_lock);
    m_waiting.reset();
}

void RateRequests::End() {
    HANDLE thread = nullptr;
    {
        std::lock_guard lock(m_lock);
        m_waiting.reset();
        if (m_bRunning)
            thread = m_hThread;
    }
    if (!thread)
        return;
    SetEvent(m_hEnding);
    WaitAnsweringMessages(1, &thread);
    ResetEvent(m_hEnding);
}

DWORD WINAPI RateRequests::ThreadProc(void* self) {
    static_cast<RateRequests*>(self)->Run();
    return 0;
}

void RateRequests::Run() {
    for (;;) {
        int rate;
        {
            std::lock_guard lock(m_lock);
            if (!m_waiting) {
                m_bRunning = false;
                return;
            }
            rate = *m_waiting;
            m_waiting.reset();
        }
        const Outcome outcome = m_ask(rate);
        std::lock_guard lock(m_lock);
        Note(outcome);
    }
}

void RateRequests::Note(Outcome outcome) {
    if (outcome == kTaken) {
        m_backOffMs = kFirstBackOffMs;
        m_dueAt = 0;
    } else if (outcome == kRefused) {
        m_dueAt = m_clock() + m_backOffMs;
        m_backOffMs = std::min(m_backOffMs * 2, kLongestBackOffMs);
    }
}
