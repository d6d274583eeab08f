// The video window with real windows: mouse messages relayed to the owner in
// its coordinates, the double-click rule, and a move from another thread.
#include "mpeg4_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using Message = OwnerWindow::Message;

class VlcStaticTest : public ::testing::Test {
protected:
    void SetUp() override {
        libvlc2test_reset();
        ASSERT_TRUE(player.Init(owner.handle(), {30, 40, 190, 160}, L"", &record));
        video = player.m_hVideoWnd;
        OwnerWindow::received().clear();
    }

    // Sends a press in the video window's coordinates at the clock's time.
    void Press(int x, int y, DWORD at) {
        RecordedClock::now() = at - 100;  // the clock adds 100 when read
        SendMessageW(video, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    }

    RecordedClock clock;
    OwnerWindow owner;
    CEventInfo record;
    CMpeg4Player player;
    HWND video = nullptr;
};

}  // namespace

TEST_F(VlcStaticTest, RelaysTheMouseInTheOwnersCoordinates) {
    SendMessageW(video, WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(5, 6));
    SendMessageW(video, WM_LBUTTONUP, 0, MAKELPARAM(0, 0));
    SendMessageW(video, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(1, 1));  // not relayed
    EXPECT_EQ(OwnerWindow::received(),
              (std::vector<Message>{{WM_MOUSEMOVE, MK_SHIFT, 35, 46}, {WM_LBUTTONUP, 0, 30, 40}}));
}

TEST_F(VlcStaticTest, ASecondPressInTimeAndPlaceIsADoubleClick) {
    const int time = static_cast<int>(GetDoubleClickTime());
    const int halfWidth = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
    const int halfHeight = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    const struct {
        const char* name;
        int dx, dy;  // of the second press from the first
        int after;   // milliseconds
        UINT second;
    } cases[] = {
        {"same place at once", 0, 0, 10, WM_LBUTTONDBLCLK},
        {"at the double-click time", 0, 0, time, WM_LBUTTONDBLCLK},
        {"one past the time", 0, 0, time + 1, WM_LBUTTONDOWN},
        {"left edge of the area", -halfWidth, 0, 10, WM_LBUTTONDBLCLK},
        {"right edge is outside", halfWidth, 0, 10, WM_LBUTTONDOWN},
        {"one left of the area", -halfWidth - 1, 0, 10, WM_LBUTTONDOWN},
        {"bottom edge of the area", 0, halfHeight, 10, WM_LBUTTONDBLCLK},
        {"top edge of the area", 0, -halfHeight, 10, WM_LBUTTONDBLCLK},
        {"below the area", 0, halfHeight + 1, 10, WM_LBUTTONDOWN},
    };
    DWORD start = 100000;
    for (const auto& c : cases) {
        OwnerWindow::received().clear();
        start += 100000;  // far from the previous case's presses
        Press(50, 50, start);
        Press(50 + c.dx, 50 + c.dy, start + c.after);
        ASSERT_EQ(OwnerWindow::received().size(), 2u) << c.name;
        EXPECT_EQ(OwnerWindow::received()[0], (Message{WM_LBUTTONDOWN, MK_LBUTTON, 80, 90})) << c.name;
        EXPECT_EQ(OwnerWindow::received()[1], (Message{c.second, MK_LBUTTON, 80 + c.dx, 90 + c.dy})) << c.name;
    }

    OwnerWindow::received().clear();
    start += 100000;
    for (int press = 0; press < 4; ++press)
        Press(50, 50, start + 10 * press);
    std::vector<UINT> kinds;
    for (const Message& message : OwnerWindow::received())
        kinds.push_back(message.message);
    EXPECT_EQ(kinds, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}))
        << "a third press starts a new pair";
}

TEST_F(VlcStaticTest, AnswersColourRequestsWithTheBlackBrush) {
    HDC dc = GetDC(video);
    EXPECT_EQ(SendMessageW(video, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(video)),
              reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(video, dc);
}

TEST_F(VlcStaticTest, ShowAndPlaceTheWindow) {
    EXPECT_TRUE(player.Show(0));
    EXPECT_FALSE(IsWindowVisible(video));
    EXPECT_FALSE(IsWindowEnabled(video));
    EXPECT_TRUE(player.Show(1));
    EXPECT_TRUE(IsWindowVisible(video));
    EXPECT_TRUE(IsWindowEnabled(video));
    EXPECT_TRUE(player.SetRect(5, 6, 105, 86));
    RECT placed;
    GetWindowRect(video, &placed);
    MapWindowPoints(nullptr, owner.handle(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, 5);
    EXPECT_EQ(placed.top, 6);
    EXPECT_EQ(placed.right, 105);
    EXPECT_EQ(placed.bottom, 86);
}

TEST_F(VlcStaticTest, AMoveFromAnotherThreadNeverWaitsForTheWindowsThread) {
    // A tick thread moves the window while it holds the view's mutex, and the
    // window's own thread waits for that mutex: a move that waited for the
    // window's thread would never return.
    std::timed_mutex viewMutex;
    std::atomic<bool> holding = false;
    std::atomic<ULONGLONG> took = 0;
    std::thread tick([&] {
        std::lock_guard lock(viewMutex);
        holding = true;
        const ULONGLONG start = GetTickCount64();
        player.SetRect(1, 2, 81, 62);
        took = GetTickCount64() - start;
    });
    while (!holding)
        Sleep(1);
    const bool got = viewMutex.try_lock_for(std::chrono::seconds(3));
    if (got)
        viewMutex.unlock();
    if (!got) {  // let a waiting move through, so that the tick thread ends
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    tick.join();
    EXPECT_TRUE(got) << "the window's thread got the mutex";
    EXPECT_LT(took.load(), 1000u);

    // The move lands once the window's thread handles its messages again.
    RECT placed = {};
    const ULONGLONG deadline = GetTickCount64() + 3000;
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        GetWindowRect(video, &placed);
        MapWindowPoints(nullptr, owner.handle(), reinterpret_cast<POINT*>(&placed), 2);
    } while (placed.left != 1 && GetTickCount64() < deadline && (Sleep(10), true));
    EXPECT_EQ(placed.left, 1);
    EXPECT_EQ(placed.top, 2);
    EXPECT_EQ(placed.right, 81);
    EXPECT_EQ(placed.bottom, 62);
}
