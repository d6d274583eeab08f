/*
 * Tests the message routing of CWnd and CStatic. It covers how derived map entries hide base ones,
 * when a created or subclassed static's object starts seeing messages, and what Default() does. It
 * also covers how FromHandle wraps foreign windows, how a parent reflects owner-draw and colour
 * messages to a child, and how command entries match id and code. BaseWnd and DerivedWnd exercise
 * map inheritance, and RecordingStatic logs what reaches it. ParentWnd counts notifications and
 * can create a child inside its own WM_CREATE, and Window supplies a visible parent.
 */
#include "mfc/clientdc.h"
#include "mfc/static.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const UINT kFirst = WM_APP + 1;
const UINT kSecond = WM_APP + 2;
const UINT kThird = WM_APP + 3;
// Listed in no message map, so it falls through to the default procedure.
const UINT kUnlisted = WM_APP + 4;
const COLORREF kRed = RGB(255, 0, 0);

class BaseWnd : public CWnd {
protected:
    afx_msg LRESULT OnFirst(WPARAM, LPARAM) { return 1; }
    afx_msg LRESULT OnSecond(WPARAM, LPARAM) { return 2; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
    ON_MESSAGE(kFirst, &BaseWnd::OnFirst)
    ON_MESSAGE(kSecond, &BaseWnd::OnSecond)
END_MESSAGE_MAP()

class DerivedWnd : public BaseWnd {
protected:
    // Replaces BaseWnd's answer of 2; with wParam 2 and lParam 3 it returns 25.
    afx_msg LRESULT OnSecond(WPARAM wParam, LPARAM lParam) { return 20 + static_cast<LRESULT>(wParam + lParam); }
    afx_msg LRESULT OnThird(WPARAM, LPARAM) { return 30; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DerivedWnd, BaseWnd)
    ON_MESSAGE(kSecond, &DerivedWnd::OnSecond)
    ON_MESSAGE(kThird, &DerivedWnd::OnThird)
END_MESSAGE_MAP()

// A static that records what reaches it, in order.
class RecordingStatic : public CStatic {
public:
    std::vector<std::string> events;
    // failCreate makes OnCreate refuse, swallowSetText makes OnSetText skip Default(), and
    // reflectedBrush is what the reflected colour handler returns.
    bool failCreate = false;
    std::wstring textSeenAfterDefault;
    bool swallowSetText = false;
    HBRUSH reflectedBrush = nullptr;
    int clicks = 0;

    void DrawItem(LPDRAWITEMSTRUCT item) override {
        events.push_back("DrawItem " + std::to_string(item->CtlID));
        // Paints the item red so a test can read the colour back from a pixel.
        HBRUSH red = CreateSolidBrush(kRed);
        ::FillRect(item->hDC, &item->rcItem, red);
        DeleteObject(red);
    }

protected:
    void PreSubclassWindow() override {
        // Records whether the handle is already set when this hook runs.
        events.push_back(m_hWnd ? "PreSubclassWindow" : "PreSubclassWindow without window");
    }
    afx_msg int OnCreate(LPCREATESTRUCT create) {
        events.push_back("OnCreate");
        if (failCreate)
            return -1;
        return CStatic::OnCreate(create);
    }
    afx_msg LRESULT OnSetText(WPARAM, LPARAM) {
        if (swallowSetText)
            return TRUE;
        // Default() lets the static's own procedure store the text, so reading it back afterwards
        // shows what was stored.
        LRESULT result = Default();
        wchar_t text[64] = {};
        GetWindowText(text, 64);
        textSeenAfterDefault = text;
        return result;
    }
    // Reached through reflection when the parent gets WM_CTLCOLORSTATIC; a null return leaves the
    // parent's own answer in place.
    afx_msg HBRUSH CtlColor(CDC* dc, UINT ctlColor) {
        events.push_back("CtlColor " + std::to_string(ctlColor));
        dc->SetBkMode(TRANSPARENT);
        return reflectedBrush;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RecordingStatic, CStatic)
    ON_WM_CREATE()
    ON_MESSAGE(WM_SETTEXT, &RecordingStatic::OnSetText)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

// A parent that counts the notifications of its children.
class ParentWnd : public CWnd {
public:
    int staticClicks = 0;
    int commands = 0;
    RecordingStatic* childMadeInCreate = nullptr;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT create) {
        // Creating the child inside the parent's WM_CREATE and returning -1 on failure aborts the
        // parent's creation.
        if (childMadeInCreate &&
            !childMadeInCreate->Create(L"inner", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), this, 9))
            return -1;
        return CWnd::OnCreate(create);
    }
    afx_msg void OnStaticClicked() { ++staticClicks; }
    afx_msg void OnCommandSeven() { ++commands; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ParentWnd, CWnd)
    ON_WM_CREATE()
    ON_STN_CLICKED(5, &ParentWnd::OnStaticClicked)
    ON_COMMAND(7, &ParentWnd::OnCommandSeven)
END_MESSAGE_MAP()

struct Window {
    ParentWnd parent;
    // Creates a visible top-level popup to act as the parent in the tests.
    Window() { EXPECT_TRUE(parent.CreateEx(0, L"parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 120), nullptr, 0)); }
};

}  // namespace

TEST(MessageMapTest, DerivedEntriesWinAndUnlistedMessagesGetTheDefault) {
    DerivedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    struct Case {
        UINT message;
        LRESULT expected;
    } cases[] = {
        {kFirst, 1},     // only the base lists it
        {kSecond, 25},   // the derived entry hides the base's
        {kThird, 30},    // only the derived lists it
        {kUnlisted, 0},  // DefWindowProc's answer
    };
    // Every message goes out with wParam 2 and lParam 3; only DerivedWnd's handler uses them.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, wnd.SendMessage(c.message, 2, 3)) << c.message - WM_APP;
}

TEST(MessageMapTest, CreatedStaticSeesItsOwnCreationAfterPreSubclassWindow) {
    Window w;
    RecordingStatic label;
    ASSERT_TRUE(label.Create(L"hello", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &w.parent, 3));
    ASSERT_EQ(2u, label.events.size());
    // PreSubclassWindow runs first and already has a handle, and only then does OnCreate run.
    EXPECT_EQ("PreSubclassWindow", label.events[0]);
    EXPECT_EQ("OnCreate", label.events[1]);
    EXPECT_EQ(&label, CWnd::FromHandlePermanent(label));
    EXPECT_EQ(3, label.GetDlgCtrlID());
    wchar_t className[16] = {};
    GetClassNameW(label, className, 16);
    EXPECT_STREQ(L"Static", className) << "a real system static, not a window of ours";
    EXPECT_EQ(&w.parent, label.GetParent());

    RecordingStatic refused;
    refused.failCreate = true;
    EXPECT_FALSE(refused.Create(L"", WS_CHILD, CRect(0, 0, 5, 5), &w.parent, 4));
    EXPECT_EQ(nullptr, refused.m_hWnd);
    EXPECT_FALSE(refused.Create(L"", WS_CHILD, CRect(0, 0, 5, 5), &w.parent, 4))
        << "still refuses; no window left over";
}

TEST(MessageMapTest, ChildMadeDuringParentCreationIsRoutedToo) {
    ParentWnd parent;
    RecordingStatic inner;
    parent.childMadeInCreate = &inner;
    // inner is created from parent's OnCreate, before parent's CreateEx returns, and both objects
    // must still be mapped to their handles.
    ASSERT_TRUE(parent.CreateEx(0, L"outer", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    EXPECT_EQ(&parent, CWnd::FromHandlePermanent(parent));
    EXPECT_EQ(&inner, CWnd::FromHandlePermanent(inner));
    EXPECT_EQ(parent.m_hWnd, ::GetParent(inner));
}

TEST(MessageMapTest, DefaultRunsTheStaticsOwnProcessing) {
    Window w;
    RecordingStatic label;
    ASSERT_TRUE(label.Create(L"old", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &w.parent, 3));
    label.SetWindowText(L"new");
    EXPECT_EQ(L"new", label.textSeenAfterDefault);

    label.swallowSetText = true;
    label.SetWindowText(L"lost");
    wchar_t text[16] = {};
    label.GetWindowText(text, 16);
    EXPECT_STREQ(L"new", text) << "a handler that skips Default() keeps the static from storing the text";
}

TEST(MessageMapTest, FromHandleWrapsForeignWindowsOncePerHandle) {
    Window w;
    HWND foreign = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 5, 5, w.parent, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, foreign);
    EXPECT_EQ(nullptr, CWnd::FromHandle(nullptr));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(foreign));
    // A window made with the raw API has no permanent object. FromHandle makes a wrapper for it
    // and returns the same one on the next call. For a handle that has a permanent object,
    // FromHandle returns that object.
    CWnd* wrapper = CWnd::FromHandle(foreign);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(foreign, wrapper->m_hWnd);
    EXPECT_EQ(wrapper, CWnd::FromHandle(foreign));
    EXPECT_EQ(&w.parent, wrapper->GetParent());
    EXPECT_EQ(&w.parent, CWnd::FromHandle(w.parent));
    ::DestroyWindow(foreign);
}

TEST(MessageMapTest, SubclassedDialogItemRoutesUntilGivenBack) {
    Window w;
    HWND item = CreateWindowExW(0, L"STATIC", L"item", WS_CHILD, 0, 0, 5, 5, w.parent, reinterpret_cast<HMENU>(5),
                                nullptr, nullptr);
    ASSERT_NE(nullptr, item);
    {
        RecordingStatic label;
        // Fails because the parent has no child with id 6.
        EXPECT_FALSE(label.SubclassDlgItem(6, &w.parent));
        ASSERT_TRUE(label.SubclassDlgItem(5, &w.parent));
        EXPECT_EQ(std::vector<std::string>{"PreSubclassWindow"}, label.events);
        EXPECT_EQ(&label, CWnd::FromHandlePermanent(item));
        RecordingStatic second;
        EXPECT_FALSE(second.SubclassWindow(item)) << "one object per window";
        ::SetWindowTextW(item, L"routed");
        // Text set through the raw API still reaches the object's handler while the window is
        // subclassed.
        EXPECT_EQ(L"routed", label.textSeenAfterDefault);
        // UnsubclassWindow hands back the handle and unmaps it, after which the same object can
        // subclass it again.
        EXPECT_EQ(item, label.UnsubclassWindow());
        EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(item));
        ASSERT_TRUE(label.SubclassWindow(item));
    }
    // The object is gone: the window works on with its own procedure.
    EXPECT_TRUE(IsWindow(item));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(item));
    EXPECT_TRUE(::SetWindowTextW(item, L"after"));
}

TEST(MessageMapTest, ParentReflectsDrawItemAndCtlColorToTheChild) {
    Window w;
    RecordingStatic drawn;
    ASSERT_TRUE(drawn.Create(L"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, CRect(10, 10, 60, 40), &w.parent, 12));
    drawn.events.clear();
    // Redrawing makes the parent receive WM_DRAWITEM, which reaches the child's DrawItem with
    // control id 12.
    drawn.RedrawWindow();
    ASSERT_FALSE(drawn.events.empty());
    EXPECT_EQ("DrawItem 12", drawn.events.back());
    CClientDC dc(&drawn);
    // The point (25, 15) lies inside the 50 by 30 client area that the child fills with red.
    EXPECT_EQ(kRed, dc.GetPixel(25, 15));

    // A child that answers WM_CTLCOLORSTATIC with a brush gives the parent's
    // answer; one that answers null leaves the parent's default.
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    drawn.reflectedBrush = blue;
    HDC screen = GetDC(nullptr);
    // The parent gets the colour message naming the child as its source, just as it would from the
    // static itself.
    LRESULT answer = w.parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(screen),
                                          reinterpret_cast<LPARAM>(drawn.m_hWnd));
    EXPECT_EQ(reinterpret_cast<LRESULT>(blue), answer);
    EXPECT_EQ("CtlColor " + std::to_string(CTLCOLOR_STATIC), drawn.events.back());
    EXPECT_EQ(TRANSPARENT, GetBkMode(screen));
    // Puts the screen DC's mode back before the DC is released.
    SetBkMode(screen, OPAQUE);
    drawn.reflectedBrush = nullptr;
    answer = w.parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(screen),
                                  reinterpret_cast<LPARAM>(drawn.m_hWnd));
    // The default answer is still some brush, just not the child's.
    EXPECT_NE(0, answer);
    EXPECT_NE(reinterpret_cast<LRESULT>(blue), answer);
    ReleaseDC(nullptr, screen);
    DeleteObject(blue);
}

TEST(MessageMapTest, CommandEntriesMatchCodeAndId) {
    Window w;
    struct Case {
        WORD id;
        WORD code;
        int staticClicks;
        int commands;
    } cases[] = {
        {5, STN_CLICKED, 1, 0},
        {5, STN_DBLCLK, 0, 0},
        {6, STN_CLICKED, 0, 0},
        {7, 0, 0, 1},
    };
    // Expected counts per case: STN_CLICKED from id 5 reaches OnStaticClicked, a double-click or
    // another id reaches nothing, and id 7 with code 0 reaches OnCommandSeven.
    for (const Case& c : cases) {
        // The counters are reset so each case counts only its own message.
        w.parent.staticClicks = 0;
        w.parent.commands = 0;
        // The id goes in the low word and the notification code in the high word.
        w.parent.SendMessage(WM_COMMAND, MAKEWPARAM(c.id, c.code), 0);
        EXPECT_EQ(c.staticClicks, w.parent.staticClicks) << c.id << "/" << c.code;
        EXPECT_EQ(c.commands, w.parent.commands) << c.id << "/" << c.code;
    }
}
