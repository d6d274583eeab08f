/*
 * Runs the view's tick and playback. OnThreadTimer starts the current event once the view time
 * reaches its start, and otherwise checks progress. PlayEvent picks the player by media type,
 * hands it the record and plays it; StopEvent releases that player. CheckProgress updates the time
 * label and keeps the player at or after the start frame. At the event's end it promotes the next
 * event or finishes the list.
 */
#include "event_view.h"

#include "player/log_thread.h"

void CEventView::OnThreadTimer() {
    if (m_nState != kReady) {
        CheckProgress();
        return;
    }
    LockView();
    // Example: an event with startTime 12 is due once the view time reaches 12000 ms.
    const bool due = m_pCurEvent && m_llViewTime >= StartMs(m_pCurEvent->startTime);
    UnlockView();
    if (!due || PlayEvent())
        return;
    DebugLog(L"[CEventView%d] OnThreadTimer() call PlayEvent() failed", m_nIndex);
    // A failed start is stopped and the state set back to ready, so the next tick tries again.
    StopEvent();
    m_nState = kReady;
}

BOOL CEventView::PlayEvent() {
    LockView();
    BOOL result = 1;
    if (m_nState == kReady && m_pCurEvent) {
        result = 0;
        // SelectPlayer takes the lock again while it is held; a Windows mutex lets its owning
        // thread take it more than once, with each take matched by a release.
        m_pActivePlayer = SelectPlayer(m_pCurEvent->mediaType);
        if (m_pActivePlayer) {
            DebugLog(L"[CEventView%d] To play event.", m_nIndex);
            if (BuildStreamUrl(m_pCurEvent)) {
                // A first connection that fails is retried by the player.
                m_pActivePlayer->SetSource(m_pCurEvent);
                m_nZoom = 1;
                m_nRate = 1;
                ++m_nStarts;
                if (m_pActivePlayer->Play()) {
                    m_nState = kPlaying;
                    // The stored volume is applied again to the player that now plays.
                    SetVolume(m_nVolume);
                    result = 1;
                }
            }
        }
    }
    UnlockView();
    return result;
}

BOOL CEventView::StopEvent() {
    LockView();
    const BOOL stopped = ReleaseActivePlayer();
    UnlockView();
    // Without an active player nothing changes, and the result is still 1.
    if (!stopped)
        return 1;
    m_nZoom = 1;
    m_nState = kStopped;
    ShowStoppedFrame();
    return 1;
}

void CEventView::ShowStoppedFrame() {
    if (m_nCaptionHeight > 0)
        ShowTimeLabel(FormatTimeLabel(-1));
    m_bShowBorder = 0;
    DrawFrame(nullptr);
}

void CEventView::CheckProgress() {
    LockView();
    CMediaPlayer* player = m_pActivePlayer;
    if (!player || !m_pCurEvent) {
        UnlockView();
        return;
    }
    const int frame = player->GetPosition(1);
    // Example: with startFrame 30 and position 10, the player seeks to frame 30.
    if (frame < static_cast<int>(m_pCurEvent->startFrame))
        player->Seek(m_pCurEvent->startFrame);
    if (player->IsPlaying()) {
        // The label text is formatted under the lock but shown after the lock is released, and
        // only when the frame moved.
        const bool moved = frame != m_nLastFrame;
        CString text;
        if (moved) {
            m_nLastFrame = frame;
            text = FormatTimeLabel(frame);
        }
        UnlockView();
        if (moved && m_nCaptionHeight > 0)
            ShowTimeLabel(text);
        return;
    }
    // A player paused after this tick began reads as not playing: only a
    // tick that is still enabled may end the event.
    if (!m_pCtrlThread || !m_pCtrlThread->m_bEnabled) {
        UnlockView();
        return;
    }
    DebugLog(L"[CEventView%d] event play to end.", m_nIndex);
    // Reset so that the first frame of the promoted event always updates the label.
    m_nLastFrame = -1;
    ReleaseActivePlayer();
    m_nZoom = 1;
    delete m_pCurEvent;
    m_pCurEvent = m_pNextEvent;
    m_pNextEvent = nullptr;
    // The next record, or null, becomes current; the state becomes ready for a promoted event, and
    // otherwise the list is finished and the tick disabled.
    const bool promoted = m_pCurEvent != nullptr;
    if (promoted) {
        m_nState = kReady;
        m_bNeedNext = 1;
    } else {
        m_nState = kListFinished;
        EnableTick(FALSE);
    }
    UnlockView();
    ShowStoppedFrame();
    if (!promoted)
        DebugLog(L"[CEventView%d] event list finish.", m_nIndex);
}
