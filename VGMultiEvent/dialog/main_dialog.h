#pragma once
// CMainDialog: the event player control's one child window. It owns the four
// event views in a 2 by 2 grid, the panel of buttons and sliders beside
// them, the one play state, shared timeline and rate of the control, and
// raises the control's events through MainDialogEvents.
//
// Everything here runs on the user-interface thread; the views' tick threads
// and the volume thread are the only other threads that reach the views.

#include "main_dialog_events.h"
#include "portable/dialog_layout.h"
#include "portable/time_and_rate.h"
#include "player_factory.h"
#include "set_volume_thread.h"
#include "volume_setting.h"

#include "bitmap_slider.h"
#include "cust_button.h"
#include "static_text.h"
#include "x_static.h"

#include "mfc/dialog.h"

#include <windows.h>

#include <string>

class CEventView;

constexpr UINT IDD_MAIN_DIALOG = 201;

// Commands of the ten buttons (also sent by the control for play and stop).
constexpr UINT IDC_PLAY = 1002;
constexpr UINT IDC_PAUSE = 1003;
constexpr UINT IDC_STOP = 1004;
constexpr UINT IDC_SNAPSHOT = 1005;
constexpr UINT IDC_ZOOM_IN = 1006;
constexpr UINT IDC_ZOOM_OUT = 1007;
constexpr UINT IDC_VOLUME_UP = 1008;
constexpr UINT IDC_VOLUME_DOWN = 1009;
constexpr UINT IDC_FASTER = 1010;
constexpr UINT IDC_SLOWER = 1011;
constexpr UINT IDC_VOLUME_SLIDER = 2003;
constexpr UINT IDC_ZOOM_SLIDER = 2004;

// The dialog's own messages (these very numbers, below WM_USER).
constexpr UINT WM_PLAYER_COMMAND = 1001;     // wParam: one of the three below
constexpr UINT WM_SET_RATE_EXPONENT = 1012;  // wParam: the rate exponent
constexpr WPARAM kPlayerPlay = 2000;         // play, or resume when paused
constexpr WPARAM kPlayerPause = 2001;
constexpr WPARAM kPlayerStop = 2002;

constexpr UINT_PTR TIMER_TIMELINE = 1000;     // every 33 ms while playing or paused
constexpr UINT_PTR TIMER_STOP_ENABLE = 1001;  // 2 s after each start, once
constexpr UINT kTimelinePeriodMs = 33;
constexpr UINT kStopEnableDelayMs = 2000;

// The play state.
enum MainPlayState {
    kIdle = 0,
    kPlaying = 1,
    kPaused = 2,
    kStopped = 3,
    kWaitingForEvents = 4,
};

// The shared time while no view has one.
constexpr ULONGLONG kNoTime = ~0ULL;

class CMainDialog : public CDialog, public EventViewOwner {
public:
    // Starts up everything but windows: views, settings, debug log, volume,
    // volume thread, GDI+. The view size arrives before Create. players
    // null: the views play with the standard players.
    explicit CMainDialog(MainDialogEvents* control, PlayerFactory* players = nullptr);
    // Saves the volume once more.
    ~CMainDialog() override;

    // Layout (see DialogLayout) for the view size and caption in force.
    CRect GetCtrlRect(int kind) const;
    CRect GetViewRect(int index) const;
    // The time display's text for whole seconds (negative: unset).
    std::wstring FormatTimeAndRate(int seconds) const;

    // The tooltip of button index (0 play, 1 pause, 2 stop, 3 zoom in,
    // 4 zoom out, 5 volume up, 6 volume down, 7 snapshot, 8 faster,
    // 9 slower); other indexes are ignored.
    void SetButtonHint(int index, const wchar_t* text);
    void UpdateZoomLabel();
    void SetZoomSlider(int level);
    // Deletes the views; 1.
    BOOL DestroyViews();

    // The page's event records: bCurrent 1 for a view's current event, 0
    // for its next. Ignored for a view index the dialog does not have.
    void SetEventInfo(BOOL bCurrent, unsigned int viewIdx, const wchar_t* cameraName, const wchar_t* ip,
                      unsigned int port, const wchar_t* cookie, unsigned int eventID, const wchar_t* eventName,
                      unsigned int startFrame, unsigned int startTime, unsigned int endTime, unsigned int frameCount,
                      unsigned int timeStamp, unsigned int mediaType, int hasAudio);
    void SetRateExponent(int exponent);
    void SetVolume(int volume);

    void PlayAll();
    void PauseAll();
    void ResumeAll();
    void StopAll();
    void UpdateButtons();
    void UpdateCurrentTime();
    void RequestNextEvent();
    void UpdateSelectedViewControls();

    // What the control reports to the page.
    ULONGLONG GlobalTime() const { return m_nGlobalTime; }
    int NextEventView() const { return m_nNextEventView; }
    int RateExponent() const { return m_nRateExp; }
    int PlayState() const { return m_nPlayState; }
    int SelectedView() const { return m_nSelectedView; }
    CEventView* View(int index) const;
    CEventView* GetEventView(int index) override { return View(index); }
    int Volume();

    // Set by the control from its properties before Create.
    void SetViewSize(int width, int height) {
        m_nViewWidth = width;
        m_nViewHeight = height;
    }
    void SetVersion(int version) { m_nVersion = version; }
    int ViewWidth() const { return m_nViewWidth; }
    int ViewHeight() const { return m_nViewHeight; }
    int Version() const { return m_nVersion; }
    int CaptionHeight() const { return m_nCaptionHeight; }

    CSetEventVolumeThread* VolumeThread() const { return m_pVolumeThread; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnSliderMoved(WPARAM sliderId, LPARAM position);
    afx_msg LRESULT OnPlayerCommand(WPARAM command, LPARAM);
    afx_msg LRESULT OnSetRate(WPARAM exponent, LPARAM);
    afx_msg void OnPlayEvent();
    afx_msg void OnPauseEvent();
    afx_msg void OnStopEvent();
    afx_msg void OnSnapshot();
    afx_msg void OnZoomIn();
    afx_msg void OnZoomOut();
    afx_msg void OnVolumeUp();
    afx_msg void OnVolumeDown();
    afx_msg void OnFaster();
    afx_msg void OnSlower();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    DECLARE_MESSAGE_MAP()

private:
    // Views, settings, debug log, volume, volume thread and GDI+; run at
    // construction and again when a destroyed window is made anew.
    void InitViews();
    // What WM_DESTROY releases: volume thread, timeline, views, GDI+; the
    // volume is saved.
    void OnDestroyReleases();
    // The children (frames, texts, sliders, buttons, in this order) and the
    // views in their places, for the layout in force.
    void CreateControls();
    // Grows the window until its client area holds minimum.
    void FitClient(CSize minimum);
    void CreateFrames(const DialogLayout& layout);
    // The time display and the zoom label.
    void CreateTexts(const DialogLayout& layout);
    void CreateSliders(const DialogLayout& layout);
    void CreateButtons();
    // Gives each view its rectangle and the selected view its frame and sound.
    void PlaceViews(const DialogLayout& layout);
    void CreateButton(CCustButton& button, int kind, UINT id, const UINT (&images)[4], bool transparent);
    // Below the panel, when the grid is higher than it, the last row of its
    // picture goes on down to the client's bottom.
    void PaintBelowPanel(HDC dc);
    DialogLayout Layout() const;
    void EnableVolumeControls(BOOL enable);
    void EnableZoomControls(BOOL enable);
    void EnableSnapshot(BOOL enable);
    void SetTimeDisplayUnset();
    void ApplyZoomLevel(int level);
    void SelectView(int index);
    bool InsideSelectedView(CPoint point) const;
    void RequestLeaveTracking();
    void DisableOutsidePlayback();
    // Fires one of the control's events; commands a page's handler sends
    // back meanwhile are counted, so that a play in progress leaves the
    // state such a command set.
    void Fire(void (MainDialogEvents::*event)());
    void NoteCommand();

    MainDialogEvents* m_pCtrl;
    PlayerFactory* m_pPlayers;
    int m_nPlayState = kIdle;
    int m_nViewCount = 0;
    int m_nRateExp = 0;
    int m_nCaptionHeight = 0;
    int m_nViewWidth = 0;
    int m_nViewHeight = 0;
    int m_nVersion = 0;
    int m_bNextRequested = 0;
    int m_bVolumeEnabled = 0;
    int m_bSnapshotEnabled = 0;
    int m_bZoomEnabled = 0;
    ULONGLONG m_nGlobalTime = kNoTime;
    CEventView** m_ppViews = nullptr;
    ULONG_PTR m_gdiplusToken = 0;
    CxStatic m_panel;
    CxStatic m_leftFrame;
    CxStatic m_topFrame;
    CxStatic m_rightFrame;
    CxStatic m_bottomFrame;
    CxStatic m_timeDisplay;
    CStaticText m_zoomLabel;
    CBitmapSlider m_volumeSlider;
    CBitmapSlider m_zoomSlider;
    CCustButton m_playButton;
    CCustButton m_pauseButton;
    CCustButton m_stopButton;
    CCustButton m_snapshotButton;
    CCustButton m_zoomInButton;
    CCustButton m_zoomOutButton;
    CCustButton m_volumeUpButton;
    CCustButton m_volumeDownButton;
    CCustButton m_fasterButton;
    CCustButton m_slowerButton;
    int m_nSelectedView = 0;
    int m_nNextEventView = -1;
    VolumeSetting m_volume;
    CSetEventVolumeThread* m_pVolumeThread = nullptr;
    int m_bDragging = 0;
    int m_bTracking = 0;
    CPoint m_ptDrag;
    // The shared time when the time display last changed its second. Kept
    // per dialog, so that two controls on one page do not hold back each
    // other's display.
    ULONGLONG m_nLastDisplayedTime = 0;
    int m_nFiring = 0;
    unsigned m_nCommandsFromHandlers = 0;
    int m_nPlayAllFiringLevel = 0;  // events under way when the play in progress began
};
