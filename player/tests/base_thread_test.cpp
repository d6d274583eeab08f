/*
 * Tests the CBaseThread lifecycle. Create runs Run on a new thread with the given creation flags.
 * Destroy signals EKillThread and waits; if Run ignores the event, the thread is ended with exit
 * code 1 after about a second, and ForcedEndCount counts that. The three subclasses stand for a
 * Run that polls the kill event, one that never looks at it, and one that returns at once. Destroy
 * closes and nulls the handles, so exit codes are read through a duplicated thread handle.
 */
#include "player/base_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Follows the Run contract: polls the kill event and counts its ticks.
class CooperativeThread : public CBaseThread {
public:
    ~CooperativeThread() override { Destroy(); }
    void Run() override {
        // Each wait lasts 20 ms, so the kill event is seen within one wait, and ticks shows that
        // Run really is looping.
        while (WaitForSingleObject(EKillThread, 20) == WAIT_TIMEOUT)
            ++ticks;
    }
    std::atomic<int> ticks{0};
};

// Never looks at the kill event.
class StubbornThread : public CBaseThread {
public:
    ~StubbornThread() override { Destroy(); }
    void Run() override {
        for (;;)
            Sleep(10);
    }
};

class FinishingThread : public CBaseThread {
public:
    ~FinishingThread() override { Destroy(); }
    void Run() override {}
};

// The stop protocol closes the thread handle, so a copy keeps the exit code.
HANDLE CopyOfThreadHandle(const CBaseThread& thread) {
    HANDLE copy = nullptr;
    // The duplicate is a separate handle that stays valid after Destroy closes m_hThread;
    // ExitCodeOf closes it.
    DuplicateHandle(GetCurrentProcess(), thread.m_hThread, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS);
    return copy;
}

DWORD ExitCodeOf(HANDLE thread) {
    // The 5 s wait lets a thread that is still ending finish first. If GetExitCodeThread fails,
    // the preset STILL_ACTIVE is returned and the assertion fails visibly.
    WaitForSingleObject(thread, 5000);
    DWORD code = STILL_ACTIVE;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    return code;
}

}  // namespace

TEST(CBaseThreadTest, CooperativeThreadEndsQuicklyWithExitCodeZero) {
    CooperativeThread thread;
    thread.Create(0);
    ASSERT_NE(nullptr, thread.m_hThread);
    ASSERT_NE(nullptr, thread.EKillThread);
    ASSERT_NE(nullptr, thread.EThreadFinished);
    // Two ticks prove Run is inside its loop, so Destroy is tested against a running thread and
    // not a starting one.
    while (thread.ticks < 2)
        Sleep(5);
    HANDLE copy = CopyOfThreadHandle(thread);
    const long forcedBefore = CBaseThread::ForcedEndCount();

    // Ended by itself, not by force after the second's wait: the count and
    // the exit code say so whatever the machine's load.
    thread.Destroy();
    EXPECT_EQ(forcedBefore, CBaseThread::ForcedEndCount());
    EXPECT_EQ(0u, ExitCodeOf(copy));
    EXPECT_EQ(nullptr, thread.m_hThread);
    EXPECT_EQ(nullptr, thread.EKillThread);
    EXPECT_EQ(nullptr, thread.EThreadFinished);
}

TEST(CBaseThreadTest, ThreadIgnoringTheKillEventIsEndedAfterOneSecond) {
    StubbornThread thread;
    thread.Create(0);
    ASSERT_NE(nullptr, thread.m_hThread);
    HANDLE copy = CopyOfThreadHandle(thread);
    const long forcedBefore = CBaseThread::ForcedEndCount();

    auto start = Clock::now();
    thread.Destroy();
    long long elapsed = MillisecondsSince(start);
    EXPECT_GE(elapsed, 1000);
    EXPECT_LT(elapsed, 10000) << "ended soon after the second, on a busy machine too";
    EXPECT_EQ(1u, ExitCodeOf(copy));
    EXPECT_EQ(forcedBefore + 1, CBaseThread::ForcedEndCount()) << "the forced end is counted";
    EXPECT_EQ(nullptr, thread.m_hThread);
}

TEST(CBaseThreadTest, DestroyIsHarmlessWithoutThreadAndWhenRepeated) {
    CooperativeThread never;
    never.Destroy();
    never.Destroy();
    EXPECT_EQ(nullptr, never.m_hThread);

    CooperativeThread twice;
    twice.Create(0);
    twice.Destroy();
    auto start = Clock::now();
    twice.Destroy();
    EXPECT_LT(MillisecondsSince(start), 900) << "no second wait for a thread that is gone";
    EXPECT_EQ(nullptr, twice.m_hThread);
}

TEST(CBaseThreadTest, CreateKeepsARunningThreadAndHonoursItsFlags) {
    CooperativeThread thread;
    // The second Create below finds a thread already made, keeps its handle and leaves it
    // suspended, as the first call's flags asked.
    thread.Create(CREATE_SUSPENDED);
    HANDLE first = thread.m_hThread;
    ASSERT_NE(nullptr, first);
    thread.Create(0);
    EXPECT_EQ(first, thread.m_hThread);

    Sleep(60);
    EXPECT_EQ(0, thread.ticks);  // still suspended
    thread.Resume();
    while (thread.ticks < 1)
        Sleep(5);
    thread.Suspend();
    thread.Resume();
    thread.Destroy();
}

TEST(CBaseThreadTest, ThreadThatFinishedByItselfKeepsHandlesUntilDestroyed) {
    FinishingThread thread;
    thread.Create(0);
    ASSERT_NE(nullptr, thread.m_hThread);
    // The thread has returned by itself, yet its handle stays set until Destroy clears it.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread.m_hThread, 5000));
    EXPECT_NE(nullptr, thread.m_hThread);
    const long forcedBefore = CBaseThread::ForcedEndCount();
    thread.Destroy();
    EXPECT_EQ(forcedBefore, CBaseThread::ForcedEndCount()) << "no wait for a thread that has finished";
    EXPECT_EQ(nullptr, thread.m_hThread);
}
