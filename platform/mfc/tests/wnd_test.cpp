/*
 * Tests how CWnd objects bind to windows. CreateEx routes messages, starting with WM_CREATE, to
 * the object's WindowProc, and child windows take their control id and client size. Destroying a
 * parent ends both objects through PostNcDestroy. An attached window stays unrouted and outlives
 * its wrapper, while the destructor destroys a window the object created.
 */
#include "mfc/wnd.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const UINT kPing = WM_APP + 1;

// Records the messages it sees and answers kPing with the sum of its parameters, which shows the
// call reached the object; gone marks that PostNcDestroy ran.
class RecordingWnd : public CWnd {
public:
    std::vector<UINT> seen;
    bool gone = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kPing || message == WM_CREATE || message == WM_SIZE)
            seen.push_back(message);
        if (message == kPing)
            return static_cast<LRESULT>(wParam + lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void PostNcDestroy() override { gone = true; }
};

}  // namespace

TEST(CWndTest, CreatedWindowRoutesItsMessagesToTheObject) {
    RecordingWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, L"parent", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
    EXPECT_EQ(&parent, CWnd::FromHandlePermanent(parent));
    // 38 + 2 = 40 comes back only if the router handed kPing to RecordingWnd::WindowProc.
    EXPECT_EQ(40, parent.SendMessage(kPing, 38, 2));
    ASSERT_FALSE(parent.seen.empty());
    // WM_CREATE comes first because the creation hook binds the window before its first message.
    EXPECT_EQ(static_cast<UINT>(WM_CREATE), parent.seen.front());

    RecordingWnd child;
    ASSERT_TRUE(child.CreateEx(0, L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 60), &parent, 77));
    EXPECT_EQ(77, GetDlgCtrlID(child));
    CRect client;
    child.GetClientRect(&client);
    EXPECT_EQ(CRect(0, 0, 100, 50), client);
    ASSERT_TRUE(child.MoveWindow(CRect(0, 0, 40, 30)));
    child.GetClientRect(&client);
    EXPECT_EQ(CRect(0, 0, 40, 30), client);

    // Destroying the parent takes the child with it; both objects learn it.
    ASSERT_TRUE(parent.DestroyWindow());
    EXPECT_TRUE(parent.gone);
    EXPECT_TRUE(child.gone);
    EXPECT_EQ(nullptr, parent.m_hWnd);
    EXPECT_EQ(nullptr, child.m_hWnd);
}

TEST(CWndTest, AttachedWindowIsNotOwned) {
    HWND desktop = GetDesktopWindow();
    {
        CWnd wrapper;
        ASSERT_TRUE(wrapper.Attach(desktop));
        // A second Attach fails because m_hWnd is already set, and Attach sets no window property,
        // so FromHandlePermanent finds no object.
        EXPECT_FALSE(wrapper.Attach(desktop));
        EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(wrapper));
    }
    EXPECT_TRUE(IsWindow(desktop));

    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    HWND kept = owner.Detach();
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(kept));
    EXPECT_TRUE(IsWindow(kept));
    ::DestroyWindow(kept);
}

TEST(CWndTest, DestructorDestroysTheWindowItMade) {
    HWND hWnd = nullptr;
    {
        CWnd wnd;
        ASSERT_TRUE(wnd.CreateEx(0, L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        hWnd = wnd;
        // Fails because m_hWnd is already set; leaving the scope then destroys the window, since
        // m_created is true.
        EXPECT_FALSE(wnd.CreateEx(0, L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    }
    EXPECT_FALSE(IsWindow(hWnd));
}
