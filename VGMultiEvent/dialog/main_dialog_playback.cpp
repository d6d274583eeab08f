/*
 * Runs the play state machine. Button commands pass through NoteCommand, then either fire one of
 * the page's events or send WM_PLAYER_COMMAND synchronously; its handler calls PlayAll, PauseAll,
 * ResumeAll or StopAll, which act on every view and set m_nPlayState, and UpdateButtons then shows
 * that state. Fire and NoteCommand count commands that a page's handler sends back during a
 * synchronous event, so that PlayAll can tell when its own time update led to such a command and
 * then leaves the state that command set. A timeline timer drives the shared time while playing,
 * and a one-shot timer enables stop 2 s after each start.
 */
#include "main_dialog.h"

#include "event_view.h"
#include "view_lock.h"

#include "player/log_thread.h"
#include "player/media_player.h"

void CMainDialog::OnPlayEvent() {
    NoteCommand();
    DebugLog(L"[CMainDialog] Prepare to do OnPlayEvent.");
    // In the playing state a play command does nothing beyond refreshing the buttons.
    switch (m_nPlayState) {
    case kIdle:
    case kStopped:
        // Waiting before the event: a page answering inside its handler
        // (events, then Play again) finds the dialog ready for them.
        m_nPlayState = kWaitingForEvents;
        Fire(&MainDialogEvents::FireSearchEvent);
        DebugLog(L"[CMainDialog] Fire search_event event.");
        break;
    case kPaused:
    case kWaitingForEvents:
        // SendMessage is handled before it returns, so UpdateButtons below already sees the new
        // state.
        SendMessage(WM_PLAYER_COMMAND, kPlayerPlay);
        break;
    default:
        break;
    }
    UpdateButtons();
    DebugLog(L"[CMainDialog] Finish doing OnPlayEvent.");
}

void CMainDialog::OnPauseEvent() {
    NoteCommand();
    // Pausing first returns the rate to exponent 0.
    if (m_nRateExp != 0)
        SetRateExponent(0);
    SendMessage(WM_PLAYER_COMMAND, kPlayerPause);
    UpdateButtons();
}

void CMainDialog::OnStopEvent() {
    NoteCommand();
    DebugLog(L"[CMainDialog] Prepare to do OnStopEvent.");
    SendMessage(WM_PLAYER_COMMAND, kPlayerStop);
    UpdateButtons();
    SetTimeDisplayUnset();
    DebugLog(L"[CMainDialog] Fire player_stoped event.");
    // The page hears of the stop only after the views are stopped and cleared; a handler that
    // plays again starts from kStopped and so goes through FireSearchEvent.
    Fire(&MainDialogEvents::FirePlayerStoped);
    DebugLog(L"[CMainDialog] Finish doing OnStopEvent.");
}

LRESULT CMainDialog::OnPlayerCommand(WPARAM command, LPARAM) {
    switch (command) {
    case kPlayerPlay:
        if (m_nPlayState == kPaused)
            ResumeAll();
        else
            PlayAll();
        break;
    case kPlayerPause:
        PauseAll();
        break;
    case kPlayerStop:
        StopAll();
        break;
    default:
        break;
    }
    return 0;
}

void CMainDialog::Fire(void (MainDialogEvents::*event)()) {
    if (!m_pCtrl)
        return;
    // m_nFiring counts how deeply events are nested; with no control, no event is fired.
    ++m_nFiring;
    (m_pCtrl->*event)();
    --m_nFiring;
}

void CMainDialog::NoteCommand() {
    // A page's Play in its search handler arrives at depth 1 over level 0 and counts. If PlayAll,
    // started at level 1, fires a stop whose handler sends a command at depth 2, that command
    // counts as well.
    if (m_nFiring > m_nPlayAllFiringLevel)
        ++m_nCommandsFromHandlers;
}

void CMainDialog::PlayAll() {
    DebugLog(L"[CMainDialog] To play event.");
    // Every play starts at normal rate.
    m_nRateExp = 0;
    const unsigned commandsBefore = m_nCommandsFromHandlers;
    // The outer level is restored afterwards, so a PlayAll nested inside another's time update
    // gives the outer one back its own level.
    const int outerFiringLevel = m_nPlayAllFiringLevel;
    m_nPlayAllFiringLevel = m_nFiring;
    UpdateCurrentTime();
    m_nPlayAllFiringLevel = outerFiringLevel;
    // Finding no time stops playback and tells the page; a page that played
    // or stopped again from its handler left the state it wants.
    if (m_nCommandsFromHandlers != commandsBefore)
        return;
    for (int i = 0; i < m_nViewCount; ++i) {
        if (CEventView* view = View(i))
            view->EnableTick(TRUE);
    }
    // State becomes playing only after ticks and the timer are running.
    SetTimer(TIMER_TIMELINE, kTimelinePeriodMs);
    m_nPlayState = kPlaying;
}

void CMainDialog::PauseAll() {
    DebugLog(L"[CMainDialog] To pause event.");
    for (int i = 0; i < m_nViewCount; ++i) {
        CEventView* view = View(i);
        if (!view)
            continue;
        // No tick may see the paused player and take it for ended.
        view->EnableTick(FALSE);
        // The lock covers reading the active player, which the view's tick thread also reaches.
        ViewLock lock(view);
        CMediaPlayer* player = view->m_pActivePlayer;
        if (view->m_nState == CEventView::kPlaying && player && player->GetState() != 3)
            player->Pause();
    }
    m_nPlayState = kPaused;
}

void CMainDialog::ResumeAll() {
    DebugLog(L"[CMainDialog] To resume event.");
    for (int i = 0; i < m_nViewCount; ++i) {
        CEventView* view = View(i);
        if (!view)
            continue;
        {
            ViewLock lock(view);
            CMediaPlayer* player = view->m_pActivePlayer;
            if (view->m_nState == CEventView::kPlaying && player && player->GetState() != 1)
                player->Pause();
        }
        // Ticks restart only after the player has been handled, the reverse of PauseAll's order.
        view->EnableTick(TRUE);
    }
    m_nPlayState = kPlaying;
}

void CMainDialog::StopAll() {
    DebugLog(L"[CMainDialog] To stop event.");
    // The timer goes first, so no timeline tick runs UpdateCurrentTime in the middle of the stop.
    KillTimer(TIMER_TIMELINE);
    // All views are asked first and waited for afterwards: views whose
    // appliances stall stop side by side, in about the time of one.
    for (int i = 0; i < m_nViewCount; ++i) {
        if (CEventView* view = View(i)) {
            view->EnableTick(FALSE);
            view->AskPlayersToStop();
        }
    }
    for (int i = 0; i < m_nViewCount; ++i) {
        if (CEventView* view = View(i)) {
            view->StopEvent();
            // Events are cleared, so the next play has to get them from the page again.
            view->ClearEvents();
        }
    }
    m_nPlayState = kStopped;
}

void CMainDialog::UpdateButtons() {
    switch (m_nPlayState) {
    case kPlaying:
        m_playButton.ShowWindow(SW_HIDE);
        m_pauseButton.ShowWindow(SW_SHOW);
        m_fasterButton.EnableWindow(TRUE);
        m_slowerButton.EnableWindow(TRUE);
        // Each pass through the playing state restarts the 2 s delay before stop is enabled.
        KillTimer(TIMER_STOP_ENABLE);
        SetTimer(TIMER_STOP_ENABLE, kStopEnableDelayMs);
        break;
    case kPaused:
        m_playButton.ShowWindow(SW_SHOW);
        m_pauseButton.ShowWindow(SW_HIDE);
        m_fasterButton.EnableWindow(FALSE);
        m_slowerButton.EnableWindow(FALSE);
        break;
    case kStopped:
        m_playButton.ShowWindow(SW_SHOW);
        m_pauseButton.ShowWindow(SW_HIDE);
        DisableOutsidePlayback();
        break;
    default:
        m_playButton.ShowWindow(SW_SHOW);
        m_playButton.EnableWindow(TRUE);
        m_pauseButton.ShowWindow(SW_HIDE);
        m_pauseButton.EnableWindow(TRUE);
        DisableOutsidePlayback();
        break;
    }
}

void CMainDialog::DisableOutsidePlayback() {
    m_stopButton.EnableWindow(FALSE);
    m_fasterButton.EnableWindow(FALSE);
    m_slowerButton.EnableWindow(FALSE);
    EnableSnapshot(FALSE);
    EnableVolumeControls(FALSE);
    EnableZoomControls(FALSE);
    // This runs after zoom is disabled, so the zoom label ends up empty.
    SetZoomSlider(1);
}

void CMainDialog::EnableVolumeControls(BOOL enable) {
    m_bVolumeEnabled = enable;
    m_volumeSlider.Enable(enable);
    m_volumeSlider.RedrawWindow();
    m_volumeUpButton.EnableWindow(enable);
    m_volumeDownButton.EnableWindow(enable);
}

void CMainDialog::EnableZoomControls(BOOL enable) {
    m_bZoomEnabled = enable;
    m_zoomSlider.Enable(enable);
    m_zoomSlider.RedrawWindow();
    m_zoomInButton.EnableWindow(enable);
    m_zoomOutButton.EnableWindow(enable);
}

void CMainDialog::EnableSnapshot(BOOL enable) {
    m_bSnapshotEnabled = enable;
    m_snapshotButton.EnableWindow(enable);
}

void CMainDialog::OnTimer(UINT_PTR id) {
    if (id == TIMER_TIMELINE) {
        UpdateSelectedViewControls();
        // While paused the selected view's controls still update, but the shared time stands still
        // and no next events are asked for.
        if (m_nPlayState != kPaused) {
            UpdateCurrentTime();
            RequestNextEvent();
        }
    } else if (id == TIMER_STOP_ENABLE) {
        // One-shot: stop is enabled only if playback is still playing or paused, so a stop within
        // the 2 s leaves the button disabled.
        KillTimer(TIMER_STOP_ENABLE);
        if (m_nPlayState == kPlaying || m_nPlayState == kPaused)
            m_stopButton.EnableWindow(TRUE);
    }
    CDialog::OnTimer(id);
}
