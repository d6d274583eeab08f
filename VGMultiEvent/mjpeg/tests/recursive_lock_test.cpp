// The player's lock is made and deleted with every player, so with every
// page a user opens: once threads have waited for it, it must still leave
// no handle behind.
#include "mjpeg/recursive_lock.h"
#include "process_usage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// The lock is taken twice by this thread, waited for by another, then
// given up: the other thread gets it only after the second unlock.
template <typename Lock> void TakeTwiceWhileAnotherWaits() {
    Lock lock;
    lock.lock();
    lock.lock();
    std::atomic<bool> started{false};
    std::atomic<bool> taken{false};
    std::thread other([&] {
        started = true;
        std::lock_guard guard(lock);
        taken = true;
    });
    while (!started)
        Sleep(1);
    Sleep(20);  // the other thread waits for the lock now
    lock.unlock();
    EXPECT_FALSE(taken) << "held once more by its holder";
    lock.unlock();
    other.join();
    EXPECT_TRUE(taken);
}

}  // namespace

TEST(RecursiveLockTest, ItsHolderTakesItAgainAndItLeavesNoHandleAfterAWait) {
    TakeTwiceWhileAnotherWaits<RecursiveLock>();  // what the first thread of a process sets up stays
    // A lock that kept a handle would leave one a round; Wine itself may
    // open one or two of its own meanwhile.
    constexpr int kRounds = 50;
    const DWORD before = HandleCount();
    for (int round = 0; round < kRounds; ++round)
        TakeTwiceWhileAnotherWaits<RecursiveLock>();
    EXPECT_LT(HandleCount(), before + kRounds / 10);
}
