/*
 * Keeps the dialog's shared clock and the selected view's controls in step with the views.
 * UpdateCurrentTime takes the smallest nonzero time the views report as the global time. It stops
 * playback when no view reports a time, hands each view the rate for that time, and rebuilds the
 * time text once per displayed second. RequestNextEvent keeps at most one next-event request open
 * for the page; SetEventInfo closes it when the next event for the asked view arrives.
 * UpdateSelectedViewControls enables the volume, snapshot and zoom controls from the selected
 * view's state and the dialog's play state.
 */
#include "main_dialog.h"

#include "event_view.h"
#include "view_lock.h"

#include "player/event_info.h"
#include "player/log_thread.h"

namespace {

// The view's place on the shared timeline: a ready view its event's start,
// a playing or stopped view its own time; 0 for none.
ULONGLONG CandidateTime(CEventView& view) {
    // The state is read once, so the checks below see one value even if the view's thread changes
    // it meanwhile.
    const int state = view.m_nState;
    if (state == CEventView::kReady) {
        // The lock covers both reading the current event pointer and reading its start time
        // through it.
        ViewLock lock(&view);
        const CEventInfo* current = view.m_pCurEvent;
        return current ? StartMs(current->startTime) : 0;
    }
    if (state == CEventView::kPlaying || state == CEventView::kStopped)
        return view.m_llViewTime;
    return 0;
}

}  // namespace

void CMainDialog::UpdateCurrentTime() {
    // Starting from kNoTime lets any real candidate win, while 0 means the view has no time and is
    // skipped. For example, views at 100000, 0 and 95000 give 95000.
    m_nGlobalTime = kNoTime;
    for (int i = 0; i < m_nViewCount; ++i) {
        CEventView* view = View(i);
        const ULONGLONG candidate = view ? CandidateTime(*view) : 0;
        if (candidate != 0 && candidate < m_nGlobalTime)
            m_nGlobalTime = candidate;
    }
    // Every view gave 0, so the dialog stops itself through the same command as the stop button
    // and touches neither the rates nor the text.
    if (m_nGlobalTime == kNoTime) {
        DebugLog(L"[CMainDialog] UpdateCurrentTime() get no time, all views are finished.");
        SendMessage(WM_COMMAND, MAKEWPARAM(IDC_STOP, 0), 0);
        return;
    }
    // m_nLastDisplayedTime is set only when the shown second changes, so this early return happens
    // only when the time equals that stored value.
    if (m_nGlobalTime == m_nLastDisplayedTime)
        return;

    // Computed once per pass and offered to every view, which picks its own rate for the global
    // time.
    const int sharedRate = RateValue(m_nRateExp);
    for (int i = 0; i < m_nViewCount; ++i) {
        CEventView* view = View(i);
        if (!view)
            continue;
        // The timeline waits for no appliance: a view still asking for a
        // rate, or whose appliance left its last one unconfirmed, is asked
        // again on a later tick.
        if (const int rate = view->RateForTime(m_nGlobalTime, sharedRate))
            view->AskRateWhenDue(rate);
    }
    // The text is rebuilt only when the displayed second changes.
    if (m_nGlobalTime / 1000 != m_nLastDisplayedTime / 1000) {
        // Milliseconds to whole seconds: 95500 gives 95.
        const int seconds = static_cast<int>(static_cast<unsigned int>(m_nGlobalTime)) / 1000;
        m_timeDisplay.SetText(FormatTimeAndRate(seconds).c_str());
        // Because the value is stored only here, 95500 followed by 95900 leaves the text alone,
        // while 96000 rebuilds it.
        m_nLastDisplayedTime = m_nGlobalTime;
    }
}

void CMainDialog::RequestNextEvent() {
    // Only one request is out at a time; SetEventInfo clears the flag when the answer for
    // m_nNextEventView arrives.
    if (m_bNextRequested)
        return;
    // The lowest-numbered view needing an event is asked for first; the others wait for a later
    // call after this one is answered.
    for (int i = 0; i < m_nViewCount; ++i) {
        const CEventView* view = View(i);
        if (!view || !view->m_bNeedNext)
            continue;
        DebugLog(L"[CMainDialog] Fire next_event_info event for view %d.", i);
        // Asked before the event, so a page answering at once is heard.
        m_bNextRequested = 1;
        // Remembered so that only the next event for this view clears the pending request.
        m_nNextEventView = i;
        Fire(&MainDialogEvents::FireNextEventInfo);
        return;
    }
}

void CMainDialog::SetEventInfo(BOOL bCurrent, unsigned int viewIdx, const wchar_t* cameraName, const wchar_t* ip,
                               unsigned int port, const wchar_t* cookie, unsigned int eventID, const wchar_t* eventName,
                               unsigned int startFrame, unsigned int startTime, unsigned int endTime,
                               unsigned int frameCount, unsigned int timeStamp, unsigned int mediaType, int hasAudio) {
    // An index at or beyond the view count is dropped before any view is touched, and nothing is
    // logged for it.
    if (viewIdx >= static_cast<unsigned int>(m_nViewCount))
        return;
    CEventView* view = View(static_cast<int>(viewIdx));
    if (!view)
        return;
    view->SetEventInfo(bCurrent, cameraName, ip, port, cookie, eventID, eventName, startFrame, startTime, endTime,
                       frameCount, timeStamp, mediaType, hasAudio);
    // A current-event answer, or a next event for a view that was not asked, leaves the request
    // pending.
    if (!bCurrent && static_cast<int>(viewIdx) == m_nNextEventView)
        m_bNextRequested = 0;
    // The cookie is a login secret and never reaches the log.
    DebugLog(bCurrent ? L"[CMainDialog] Set current event information for view %d: \n"
                        L"\t\t\t ip:%s;\n \t\t\t port:%d;\n \t\t\t event id:%d;\n \t\t\t event name:%s;\n "
                        L"\t\t\t start frame:%d;\n \t\t\t start time:%d;\n \t\t\t end time:%d;\n "
                        L"\t\t\t frame count:%d;\n \t\t\t time stamp:%d;\n \t\t\t bHasAudio:%d;\n "
                      : L"[CMainDialog] Set next event information for view %d: \n"
                        L"\t\t\t ip:%s;\n \t\t\t port:%d;\n \t\t\t event id:%d;\n \t\t\t event name:%s;\n "
                        L"\t\t\t start frame:%d;\n \t\t\t start time:%d;\n \t\t\t end time:%d;\n "
                        L"\t\t\t frame count:%d;\n \t\t\t time stamp:%d;\n \t\t\t bHasAudio:%d;\n ",
             viewIdx, ip ? ip : L"", port, eventID, eventName ? eventName : L"", startFrame, startTime, endTime,
             frameCount, timeStamp, hasAudio);
}

void CMainDialog::UpdateSelectedViewControls() {
    CEventView* view = View(m_nSelectedView);
    if (!view)
        return;
    const BOOL playing = view->m_nState == CEventView::kPlaying;
    BOOL audio = FALSE;
    if (playing) {
        ViewLock lock(view);
        // The event's audio flag is read under the view's lock, and only while the view plays;
        // otherwise volume stays disabled.
        audio = view->m_pCurEvent && view->m_pCurEvent->hasAudio != 0;
    }
    // Each group of controls is touched only when its enabled state changes, so calling this often
    // does not re-enable or redraw them.
    if (m_bVolumeEnabled != audio) {
        m_bVolumeEnabled = audio;
        m_volumeSlider.Enable(audio);
        m_volumeUpButton.EnableWindow(audio);
        m_volumeDownButton.EnableWindow(audio);
    }
    // A snapshot needs both the dialog paused and the selected view playing.
    const BOOL snapshot = m_nPlayState == kPaused && playing;
    if (m_bSnapshotEnabled != snapshot)
        EnableSnapshot(snapshot);
    if (m_bZoomEnabled != playing) {
        m_bZoomEnabled = playing;
        m_zoomSlider.Enable(playing);
        m_zoomInButton.EnableWindow(playing);
        m_zoomOutButton.EnableWindow(playing);
        UpdateZoomLabel();
    }
    // While zoom is enabled, the slider follows the view's level, which may have changed through
    // the wheel, buttons or a new selection.
    if (m_bZoomEnabled && m_zoomSlider.GetPos() != view->m_nZoom)
        SetZoomSlider(view->m_nZoom);
}
