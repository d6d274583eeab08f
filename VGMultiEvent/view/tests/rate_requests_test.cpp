// A view's rate requests on their own thread: nobody waits for one under
// way, a newer rate replaces one that waits, the timeline backs off from an
// appliance that does not confirm, and ending waits for the request under
// way and for the requests' thread itself.
#include "rate_requests.h"

#include "message_pump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// An appliance as the requests see it: each rate asked for is noted, and
// the answer is what the test sets; a closed gate holds a request until it
// opens (or until the requests end).
class Appliance {
public:
    Appliance() : m_hGate(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {}
    ~Appliance() { CloseHandle(m_hGate); }

    RateRequests::Outcome Ask(int rate) {
        {
            std::lock_guard hold(m_lock);
            m_asked.push_back(rate);
        }
        const HANDLE handles[2] = {m_hGate, m_ending};
        if (WaitForMultipleObjects(2, handles, FALSE, 10000) != WAIT_OBJECT_0)
            return RateRequests::kNotAsked;
        return answer;
    }
    std::vector<int> Asked() {
        std::lock_guard hold(m_lock);
        return m_asked;
    }
    void Close() { ResetEvent(m_hGate); }
    void Open() { SetEvent(m_hGate); }

    std::atomic<RateRequests::Outcome> answer{RateRequests::kTaken};
    HANDLE m_ending = nullptr;

private:
    HANDLE m_hGate;
    std::mutex m_lock;
    std::vector<int> m_asked;
};

class RateRequestsTest : public ::testing::Test {
protected:
    RateRequestsTest() { appliance.m_ending = requests.Ending(); }

    bool Settled() {
        return PumpUntil([&] { return !requests.Busy(); }, 10000);
    }

    Appliance appliance;
    std::atomic<ULONGLONG> now{5000};
    RateRequests requests{[this](int rate) { return appliance.Ask(rate); }, [this] { return now.load(); }};
};

}  // namespace

TEST_F(RateRequestsTest, ANewerRateReplacesOneThatWaitsAndNobodyWaitsForOneUnderWay) {
    appliance.Close();
    requests.Ask(2);
    ASSERT_TRUE(PumpUntil([&] { return appliance.Asked().size() == 1; }, 10000));
    // The appliance holds the first request: the next rates wait, the
    // newest replacing the others, and no call waits for the appliance.
    requests.Ask(-2);
    requests.Ask(4);
    EXPECT_FALSE(requests.AskWhenDue(8)) << "the timeline does not ask while a rate is under way";
    EXPECT_TRUE(requests.Busy());
    appliance.Open();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(std::vector<int>({2, 4}), appliance.Asked());
}

TEST_F(RateRequestsTest, TheTimelineBacksOffFromAnApplianceThatDoesNotConfirm) {
    appliance.answer = RateRequests::kRefused;
    ASSERT_TRUE(requests.AskWhenDue(2));
    ASSERT_TRUE(Settled());
    // Each unconfirmed rate doubles the wait before the next, up to 16 s.
    for (ULONGLONG wait : {1000, 2000, 4000, 8000, 16000, 16000}) {
        SCOPED_TRACE(wait);
        now += wait - 1;
        EXPECT_FALSE(requests.AskWhenDue(2));
        now += 1;
        ASSERT_TRUE(requests.AskWhenDue(2));
        ASSERT_TRUE(Settled());
    }
    EXPECT_EQ(7u, appliance.Asked().size());

    // The page's rate goes out whatever the back-off; once the appliance
    // confirms one, the timeline asks again without delay.
    appliance.answer = RateRequests::kTaken;
    requests.Ask(4);
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(requests.AskWhenDue(2));
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(requests.AskWhenDue(1));
    ASSERT_TRUE(Settled());

    // A rate not asked for at all (the view did not play) changes nothing.
    appliance.answer = RateRequests::kNotAsked;
    EXPECT_TRUE(requests.AskWhenDue(2));
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(requests.AskWhenDue(2));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(std::vector<int>({2, 2, 2, 2, 2, 2, 2, 4, 2, 1, 2, 2}), appliance.Asked());
}

TEST_F(RateRequestsTest, EndingDropsAWaitingRateAndEndsTheOneUnderWay) {
    appliance.Close();
    requests.Ask(2);
    ASSERT_TRUE(PumpUntil([&] { return appliance.Asked().size() == 1; }, 10000));
    requests.Ask(4);
    const ULONGLONG start = GetTickCount64();
    requests.End();
    // The appliance's request gave up as soon as the requests were ending,
    // long before its gate's 10 s.
    EXPECT_LT(GetTickCount64() - start, 5000u);
    EXPECT_FALSE(requests.Busy());
    EXPECT_EQ(std::vector<int>({2}), appliance.Asked());

    // The requests take rates again afterwards.
    appliance.Open();
    requests.Ask(-2);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(std::vector<int>({2, -2}), appliance.Asked());
}

// A requests' thread that has let go of the requests still returns through
// this module, which the browser may unload once the control is gone: End
// waits for the thread itself. The test holds the loader lock, which a
// thread takes on its way out, so the finished request's thread cannot end
// until the test lets it; End, on a thread of its own, must wait that long.
TEST_F(RateRequestsTest, EndingWaitsForTheRequestsThreadItself) {
    using LoaderLockCall = LONG(WINAPI*)(ULONG flags, ULONG * state, ULONG_PTR * cookie);
    using LoaderUnlockCall = LONG(WINAPI*)(ULONG flags, ULONG_PTR cookie);
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto lockLoader =
        reinterpret_cast<LoaderLockCall>(reinterpret_cast<void*>(GetProcAddress(ntdll, "LdrLockLoaderLock")));
    const auto unlockLoader =
        reinterpret_cast<LoaderUnlockCall>(reinterpret_cast<void*>(GetProcAddress(ntdll, "LdrUnlockLoaderLock")));
    ASSERT_NE(nullptr, lockLoader);
    ASSERT_NE(nullptr, unlockLoader);

    appliance.Close();
    requests.Ask(2);
    ASSERT_TRUE(PumpUntil([&] { return appliance.Asked().size() == 1; }, 10000));
    // Running before the loader lock is held: a starting thread takes it too.
    const HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> ready{false};
    std::atomic<bool> ended{false};
    std::thread ender([&] {
        ready = true;
        WaitForSingleObject(go, INFINITE);
        requests.End();
        ended = true;
    });
    while (!ready)
        Sleep(1);

    ULONG_PTR cookie = 0;
    if (lockLoader(0, nullptr, &cookie) != 0) {
        SetEvent(go);
        ender.join();
        FAIL() << "the loader lock could not be taken";
    }
    appliance.Open();
    const ULONGLONG start = GetTickCount64();
    while (requests.Busy() && GetTickCount64() - start < 10000)
        Sleep(5);
    EXPECT_FALSE(requests.Busy()) << "the request ended";
    SetEvent(go);
    Sleep(300);
    EXPECT_FALSE(ended) << "End returned while the requests' thread was still on its way out";
    unlockLoader(0, cookie);
    ender.join();
    EXPECT_TRUE(ended);
    CloseHandle(go);
}
