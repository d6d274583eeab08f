/*
 * Creates dialog template 201 under a plain host window and checks its parent, its masked style
 * bits, its lack of children, its MS Shell Dlg font, and a client area of 185 x 95 dialog units.
 */
#include "mfc/dialog.h"

#include <gtest/gtest.h>

TEST(MainDialogTemplateTest, IsAVisibleChildInShellDialogFontOf185By95Units) {
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, L"host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 600), nullptr, 0));
    CDialog dialog(201, &host);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(host.m_hWnd, ::GetParent(dialog));
    const DWORD childVisibleSetFontFixedSys = 0x50000048;
    EXPECT_EQ(childVisibleSetFontFixedSys, dialog.GetStyle() & childVisibleSetFontFixedSys);
    EXPECT_EQ(nullptr, GetWindow(dialog, GW_CHILD));

    LOGFONTW font{};
    ASSERT_NE(0, GetObjectW(dialog.GetFont(), sizeof(font), &font));
    EXPECT_STREQ(L"MS Shell Dlg", font.lfFaceName);
    CRect units(0, 0, 185, 95);
    // MapDialogRect turns dialog units into pixels using the dialog's font.
    MapDialogRect(dialog, &units);
    CRect client;
    dialog.GetClientRect(&client);
    EXPECT_EQ(units.Size(), client.Size());
}
