/*
 * Runs a view's rate requests on worker threads. Ask and AskWhenDue store the newest rate in
 * m_waiting under m_lock, and start a thread only when none is running. Run drains m_waiting one
 * rate at a time through the asker and notes each outcome for the back-off. End clears the waiting
 * rate, signals m_hEnding and waits for every recorded thread while answering messages. It loops
 * because a message handled during that wait can start a new request.
 */
#include "rate_requests.h"

#include "answering_wait.h"

#include <algorithm>
#include <utility>

RateRequests::RateRequests(Asker ask, Clock clock)
    : m_ask(std::move(ask)), m_clock(std::move(clock)), m_hEnding(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

RateRequests::~RateRequests() {
    End();
    if (m_hEnding)
        CloseHandle(m_hEnding);
}

void RateRequests::Ask(int rate) {
    std::lock_guard lock(m_lock);
    AskLocked(rate);
}

bool RateRequests::AskWhenDue(int rate) {
    std::lock_guard lock(m_lock);
    // The back-off gates only this entry; Ask always stores the rate. m_dueAt starts at 0, so the
    // first call is due at once.
    if (m_bRunning || m_waiting || m_clock() < m_dueAt)
        return false;
    AskLocked(rate);
    return true;
}

void RateRequests::AskLocked(int rate) {
    m_waiting = rate;
    if (m_bRunning)
        return;
    ForgetEndedThreadsLocked();
    // Only the stored rate is handed over: the thread reads m_waiting itself, so a newer rate
    // stored before it runs is the one asked for.
    const HANDLE thread = CreateThread(nullptr, 0, &ThreadProc, this, 0, nullptr);
    m_bRunning = thread != nullptr;
    if (m_bRunning)
        m_threads.push_back(thread);
    else
        m_waiting.reset();  // lost like a refused rate; the next one tries again
}

void RateRequests::ForgetEndedThreadsLocked() {
    std::erase_if(m_threads, [](HANDLE thread) {
        // A zero timeout only polls; a handle whose thread still runs stays in the list for End to
        // wait on.
        if (WaitForSingleObject(thread, 0) != WAIT_OBJECT_0)
            return false;
        CloseHandle(thread);
        return true;
    });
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
    // A message answered while waiting may start another request; it is
    // waited for as well.
    for (;;) {
        std::vector<HANDLE> threads;
        {
            std::lock_guard lock(m_lock);
            m_waiting.reset();
            // Swapping takes the handles out under the lock, so each is closed exactly once here
            // while new requests record into an empty list.
            threads.swap(m_threads);
        }
        if (threads.empty())
            return;
        SetEvent(m_hEnding);
        for (HANDLE thread : threads) {
            WaitAnsweringMessages(1, &thread);
            CloseHandle(thread);
        }
        // Cleared again so that an asker on a later thread does not give up at once.
        ResetEvent(m_hEnding);
    }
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
                // m_bRunning is cleared under the same lock AskLocked checks, so a rate stored
                // after this starts a new thread instead of being stranded.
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
        // Example: refused at 5000 ms with a back-off of 1000 gives a due time of 6000 and a next
        // back-off of 2000; kNotAsked changes neither.
        m_dueAt = m_clock() + m_backOffMs;
        m_backOffMs = std::min(m_backOffMs * 2, kLongestBackOffMs);
    }
}
