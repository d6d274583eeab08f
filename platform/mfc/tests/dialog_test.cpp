/*
 * Tests a CDialog made as a child from a dialog template. It checks the messages its object sees
 * during creation, the style, class, font and size the template gives, timer delivery, and
 * destroying and re-creating the window. RecordingDialog logs messages, timer ids and
 * PostNcDestroy, and can refuse WM_CREATE. HostWindow supplies a top-level parent, and PumpUntil
 * runs the message loop the timer test needs.
 */
#include "mfc/dialog.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const UINT kChildTemplate = 100;
const UINT kMissingTemplate = 101;
const UINT_PTR kTimerId = 7;

class RecordingDialog : public CDialog {
public:
    // createAnswer is what OnCreate returns once the base has accepted, so -1 refuses creation.
    explicit RecordingDialog(int createAnswer = 0) : CDialog(kChildTemplate), m_createAnswer(createAnswer) {}

    std::vector<UINT> seen;
    std::vector<UINT_PTR> timers;
    bool gone = false;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT create) {
        seen.push_back(WM_CREATE);
        if (CDialog::OnCreate(create) == -1)
            return -1;
        return m_createAnswer;
    }
    afx_msg void OnTimer(UINT_PTR id) {
        timers.push_back(id);
        KillTimer(id);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // These three are logged here rather than through the message map, which this class gives
        // only WM_CREATE and WM_TIMER.
        if (message == WM_NCCREATE || message == WM_INITDIALOG || message == WM_DESTROY)
            seen.push_back(message);
        return CDialog::WindowProc(message, wParam, lParam);
    }
    // Overrides the base version with one that only sets gone.
    void PostNcDestroy() override { gone = true; }
    DECLARE_MESSAGE_MAP()

private:
    int m_createAnswer;
};

BEGIN_MESSAGE_MAP(RecordingDialog, CDialog)
    ON_WM_CREATE()
    ON_WM_TIMER()
END_MESSAGE_MAP()

class HostWindow : public CWnd {
public:
    HostWindow() { CreateEx(0, L"host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 400), nullptr, 0); }
};

void PumpUntil(const std::vector<UINT_PTR>& timers, DWORD limitMs) {
    DWORD start = GetTickCount();
    MSG msg;
    // The vector is taken by reference, so the loop sees the id the timer handler records.
    // Unsigned subtraction keeps the elapsed time right across a tick-count wrap. The loop ends at
    // the first timer or at the limit.
    while (timers.empty() && GetTickCount() - start < limitMs) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        Sleep(5);
    }
}

}  // namespace

TEST(CDialogTest, ChildFromTemplateSeesItsOwnCreationAndTakesTheTemplatesShape) {
    HostWindow host;
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(kChildTemplate, &host));
    EXPECT_EQ(&dialog, CWnd::FromHandlePermanent(dialog));
    EXPECT_EQ(host.m_hWnd, ::GetParent(dialog));
    // All three creation messages must reach the object, in this order, so it is attached before
    // the first one.
    EXPECT_EQ(std::vector<UINT>({WM_NCCREATE, WM_CREATE, WM_INITDIALOG}), dialog.seen);

    const DWORD childVisibleSetFontFixedSys = 0x50000048;
    // Every bit of the mask must be set in the dialog's style.
    EXPECT_EQ(childVisibleSetFontFixedSys, dialog.GetStyle() & childVisibleSetFontFixedSys);
    wchar_t className[32] = {};
    GetClassNameW(dialog, className, 32);
    // #32770 is the system dialog class, so the window is a real dialog.
    EXPECT_STREQ(L"#32770", className);

    // The template's font is the dialog's font: "MS Shell Dlg" at 8 points.
    LOGFONTW font{};
    ASSERT_NE(nullptr, dialog.GetFont());
    ASSERT_NE(0, GetObjectW(dialog.GetFont(), sizeof(font), &font));
    EXPECT_STREQ(L"MS Shell Dlg", font.lfFaceName);
    EXPECT_EQ(FW_NORMAL, font.lfWeight);

    // 185 by 95 dialog units at the template's font.
    CRect units(0, 0, 185, 95);
    // MapDialogRect converts dialog units to pixels using the dialog's own font.
    MapDialogRect(dialog, &units);
    CRect client;
    dialog.GetClientRect(&client);
    EXPECT_EQ(units.Width(), client.Width());
    EXPECT_EQ(units.Height(), client.Height());
}

TEST(CDialogTest, TimersReachTheObject) {
    HostWindow host;
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(kChildTemplate, &host));
    ASSERT_EQ(kTimerId, dialog.SetTimer(kTimerId, 10));
    PumpUntil(dialog.timers, 2000);
    EXPECT_EQ(std::vector<UINT_PTR>({kTimerId}), dialog.timers);
}

TEST(CDialogTest, WindowGoesWithTheObjectAndCanBeMadeAgain) {
    HostWindow host;
    HWND first = nullptr;
    {
        RecordingDialog dialog;
        ASSERT_TRUE(dialog.Create(kChildTemplate, &host));
        first = dialog;
    }
    // Destroying the object destroyed its window as well.
    EXPECT_FALSE(IsWindow(first));

    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(kChildTemplate, &host));
    ASSERT_TRUE(dialog.DestroyWindow());
    EXPECT_TRUE(dialog.gone);
    // DestroyWindow runs PostNcDestroy and leaves the object without a handle.
    EXPECT_EQ(nullptr, dialog.m_hWnd);
    // The same object makes its window again, as a host re-activating it does.
    dialog.seen.clear();
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(std::vector<UINT>({WM_NCCREATE, WM_CREATE, WM_INITDIALOG}), dialog.seen);
}

TEST(CDialogTest, RefusedCreationOrMissingTemplateMakesNoWindow) {
    HostWindow host;
    RecordingDialog refusing(-1);
    // OnCreate returning -1 fails Create and leaves no child under the host.
    EXPECT_FALSE(refusing.Create(kChildTemplate, &host));
    EXPECT_EQ(nullptr, refusing.m_hWnd);
    EXPECT_EQ(nullptr, GetWindow(host, GW_CHILD));

    RecordingDialog missing;
    EXPECT_FALSE(missing.Create(kMissingTemplate, &host));
    EXPECT_EQ(nullptr, missing.m_hWnd);
    // A template that cannot be found fails before any message reaches the object.
    EXPECT_TRUE(missing.seen.empty());
}
