#include "main_dialog.h"

#include "event_view.h"
#include "set_volume_thread.h"

#include "player/log_thread.h"
#include "player/player_settings.h"

#include <objidl.h>  // before GDI+, which needs it under WIN32_LEAN_AND_MEAN
#include <gdiplus.h>

#include <atomic>
#include <new>

namespace {

// Dialog windows of the module that exist. The closing flag is the module's
// (the player base reads it), so one dialog's teardown hands it back to the
// others once it is done, instead of leaving their snapshots and seeks
// giving up.
std::atomic<int> s_openDialogs{0};

void ClosingDone() {
    if (s_openDialogs > 0)
        g_bClosing = false;
}

}  // namespace

BEGIN_MESSAGE_MAP(CMainDialog, CDialog)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_MESSAGE(WM_SLIDER_RELEASED, &CMainDialog::OnSliderMoved)
    ON_MESSAGE(WM_PLAYER_COMMAND, &CMainDialog::OnPlayerCommand)
    ON_MESSAGE(WM_SET_RATE_EXPONENT, &CMainDialog::OnSetRate)
    ON_COMMAND(IDC_PLAY, &CMainDialog::OnPlayEvent)
    ON_COMMAND(IDC_PAUSE, &CMainDialog::OnPauseEvent)
    ON_COMMAND(IDC_STOP, &CMainDialog::OnStopEvent)
    ON_COMMAND(IDC_SNAPSHOT, &CMainDialog::OnSnapshot)
    ON_COMMAND(IDC_ZOOM_IN, &CMainDialog::OnZoomIn)
    ON_COMMAND(IDC_ZOOM_OUT, &CMainDialog::OnZoomOut)
    ON_COMMAND(IDC_VOLUME_UP, &CMainDialog::OnVolumeUp)
    ON_COMMAND(IDC_VOLUME_DOWN, &CMainDialog::OnVolumeDown)
    ON_COMMAND(IDC_FASTER, &CMainDialog::OnFaster)
    ON_COMMAND(IDC_SLOWER, &CMainDialog::OnSlower)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEWHEEL()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CMainDialog::CMainDialog(MainDialogEvents* control, PlayerFactory* players)
    : CDialog(IDD_MAIN_DIALOG), m_pCtrl(control), m_pPlayers(players) {
    g_bClosing = false;
    InitViews();
}

CMainDialog::~CMainDialog() {
    g_bClosing = true;
    // A dialog whose window never existed (or is gone) may still hold its
    // start-up.
    if (m_hWnd)
        DestroyWindow();
    else
        OnDestroyReleases();
    m_volume.Save();
    ClosingDone();
}

void CMainDialog::InitViews() {
    m_nViewCount = 4;
    m_ppViews = new CEventView*[m_nViewCount];
    for (int i = 0; i < m_nViewCount; ++i)
        m_ppViews[i] = new (std::nothrow) CEventView(i, m_pPlayers);

    m_nSelectedView = 0;
    m_nRateExp = 0;
    m_nPlayState = kIdle;
    m_bNextRequested = 0;
    m_bVolumeEnabled = 0;
    m_bSnapshotEnabled = 0;
    m_bZoomEnabled = 0;
    m_bDragging = 0;
    m_bTracking = 0;
    m_ptDrag = CPoint(0, 0);
    m_nNextEventView = -1;
    m_nGlobalTime = kNoTime;

    // Settings and markers, and with "debug" the module's log thread (made
    // once and shared by every control of the module) with its banner.
    StartControlLog("VGMultiEvent");
    m_nCaptionHeight = g_bSyncPlayerLabel ? 23 : 0;
    g_nPlayerMode = 2;

    m_volume.Load();
    m_pVolumeThread = new CSetEventVolumeThread;
    m_pVolumeThread->m_pOwner = this;
    if (!m_pVolumeThread->Start()) {
        delete m_pVolumeThread;
        m_pVolumeThread = nullptr;
    }

    Gdiplus::GdiplusStartupInput gdiplus;  // version 1, no debug callback, its own thread
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &gdiplus, nullptr);
}

int CMainDialog::OnCreate(LPCREATESTRUCT create) {
    ++s_openDialogs;  // WM_DESTROY follows even a refused creation
    if (CDialog::OnCreate(create) == -1)
        return -1;
    // A host that destroyed this window and makes it again gets the dialog
    // it had at the start: fresh views, volume thread and GDI+.
    if (!m_ppViews) {
        g_bClosing = false;
        InitViews();
    }
    CreateControls();
    return 0;
}

void CMainDialog::OnDestroy() {
    g_bClosing = true;
    --s_openDialogs;
    CDialog::OnDestroy();
    OnDestroyReleases();
    ClosingDone();
}

void CMainDialog::OnDestroyReleases() {
    delete m_pVolumeThread;
    m_pVolumeThread = nullptr;
    if (m_hWnd)
        KillTimer(TIMER_TIMELINE);
    DestroyViews();
    m_volume.Save();
    if (m_gdiplusToken) {
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
        m_gdiplusToken = 0;
    }
    // The module's log thread stays: another control of the module may
    // still log through it (it ends when the module unloads).
}

BOOL CMainDialog::DestroyViews() {
    if (!m_ppViews)
        return TRUE;
    // Every view's threads are asked to stop before any view waits for
    // its own (each waits for its rate request under way, if any, and its
    // fetch and tick threads), so the views end side by side.
    for (int i = 0; i < m_nViewCount; ++i) {
        if (m_ppViews[i])
            m_ppViews[i]->AskThreadsToStop();
    }
    for (int i = 0; i < m_nViewCount; ++i) {
        delete m_ppViews[i];
        m_ppViews[i] = nullptr;
    }
    delete[] m_ppViews;
    m_ppViews = nullptr;
    return TRUE;
}

CEventView* CMainDialog::View(int index) const {
    return m_ppViews && index >= 0 && index < m_nViewCount ? m_ppViews[index] : nullptr;
}

DialogLayout CMainDialog::Layout() const {
    return DialogLayout{m_nViewWidth, m_nViewHeight, m_nCaptionHeight, m_nViewCount};
}

CRect CMainDialog::GetCtrlRect(int kind) const {
    return Layout().CtrlRect(kind);
}

CRect CMainDialog::GetViewRect(int index) const {
    return Layout().ViewRect(index);
}

std::wstring CMainDialog::FormatTimeAndRate(int seconds) const {
    return ::FormatTimeAndRate(seconds, m_nRateExp);
}

int CMainDialog::Volume() {
    WaitForSingleObject(m_volume.m_hMutex, INFINITE);
    int volume = m_volume.m_nVolume;
    ReleaseMutex(m_volume.m_hMutex);
    return volume;
}
