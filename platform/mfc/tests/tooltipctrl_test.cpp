/*
 * Tests that a tooltip accepts tools only once its own window exists, and that a tool registered
 * by its window handle alone takes text later through UpdateTipText.
 */
#include "mfc/button.h"
#include "mfc/tooltipctrl.h"

#include <gtest/gtest.h>

TEST(CToolTipCtrlTest, ToolNamedByItsWindowTakesItsTextLater) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, L"", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    CButton button;
    ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 20, 20), &parent, 1));
    CButton other;
    ASSERT_TRUE(other.Create(L"", WS_CHILD | WS_VISIBLE, CRect(30, 0, 50, 20), &parent, 2));

    CToolTipCtrl tip;
    EXPECT_FALSE(tip.AddTool(&button)) << "no tooltip window yet";
    ASSERT_TRUE(tip.Create(&button));
    ASSERT_TRUE(tip.AddTool(&button));
    EXPECT_EQ(1, tip.GetToolCount());

    struct Case {
        CWnd* tool;
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {&button, L"Play", L"Play"},
        {&button, L"Pause", L"Pause"},
        {&other, L"not a tool", L""},
    };
    // Each case sets and then reads text for one window; the window that was never added reads
    // back empty because GetText clears its output first.
    for (const Case& c : cases) {
        tip.UpdateTipText(c.text, c.tool);
        CString text;
        tip.GetText(text, c.tool);
        EXPECT_STREQ(c.expected, text.GetString()) << c.text;
    }
}
