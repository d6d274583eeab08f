#pragma once
// RateRequests: a view's rate changes, asked for one at a time on a thread
// of their own, so that no caller waits for an appliance's answer. A rate
// asked for while a request is under way waits for that request to end; a
// newer rate replaces one that waits.
//
// The timeline asks through AskWhenDue, which backs off from an appliance
// that left a rate unconfirmed: asked again after 1 s, then after 2, 4, 8
// and at most 16 s, and without delay again once it confirms one.
//
// Ask, AskWhenDue, DropWaiting and End are for one thread (the dialog's).

#include <windows.h>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class RateRequests {
public:
    enum Outcome { kNotAsked, kTaken, kRefused };
    // Asks the player for the rate, on the requests' thread; may take up to
    // a request's time limit.
    using Asker = std::function<Outcome(int rate)>;
    using Clock = std::function<ULONGLONG()>;  // milliseconds

    static constexpr ULONGLONG kFirstBackOffMs = 1000;
    static constexpr ULONGLONG kLongestBackOffMs = 16000;

    explicit RateRequests(
        Asker ask, Clock clock = [] { return GetTickCount64(); });
    ~RateRequests();
    RateRequests(const RateRequests&) = delete;
    RateRequests& operator=(const RateRequests&) = delete;

    // The rate is asked for next: at once, or when the request under way
    // ends.
    void Ask(int rate);
    // Ask, unless a rate is under way or waiting or the back-off has not
    // passed: true when the rate was taken on.
    bool AskWhenDue(int rate);
    // A rate is under way or waiting.
    bool Busy() const;
    void DropWaiting();
    // Drops a waiting rate and waits for the requests' threads themselves
    // to end (the one under way ends within its request's time limit),
    // answering messages sent to this thread: afterwards no thread of the
    // requests runs any of the module's code. Meanwhile Ending() is set: an
    // asker gives up where it would wait for anything but its appliance.
    void End();
    HANDLE Ending() const { return m_hEnding; }

private:
    static DWORD WINAPI ThreadProc(void* self);
    void Run();
    void AskLocked(int rate);
    // Closes the handles of the threads that have ended.
    void ForgetEndedThreadsLocked();
    void Note(Outcome outcome);

    Asker m_ask;
    Clock m_clock;
    mutable std::mutex m_lock;  // guards everything below but the handles
    std::optional<int> m_waiting;
    bool m_bRunning = false;
    // The requests' threads that may not have ended yet, the latest last:
    // one that let go of the requests still returns through this module.
    std::vector<HANDLE> m_threads;
    HANDLE m_hEnding;  // manual reset
    ULONGLONG m_backOffMs = kFirstBackOffMs;
    ULONGLONG m_dueAt = 0;  // the timeline asks again from then on
};
