/*
 * Stores events into a view and builds their stream urls. SetEventInfo copies the page's values
 * into a new CEventInfo. That record replaces the next record directly or, for the current event,
 * only after the active player has stopped and been handed the placeholder. ClearEvents frees both
 * records the same way. BuildStreamUrl refuses a cookie with a line break, and for MPEG-4 a host
 * that is not plain.
 */
#include "event_view.h"

#include "mjpeg/query_value.h"
#include "url_host.h"

#include <new>

BOOL CEventView::SetEventInfo(BOOL bCurrent, const wchar_t* cameraName, const wchar_t* ip, unsigned int port,
                              const wchar_t* cookie, unsigned int eventID, const wchar_t* eventName,
                              unsigned int startFrame, unsigned int startTime, unsigned int endTime,
                              unsigned int frameCount, unsigned int timeStamp, unsigned int mediaType, int hasAudio) {
    // The title is set before the eventID check, so it changes even when no event is stored.
    if (m_nCaptionHeight > 0 && m_titleLabel.GetSafeHwnd())
        SetWindowTextW(m_titleLabel, cameraName ? cameraName : L"");
    // Example: startTime 90 moves the view time to 90000 ms. For the next event, m_bNeedNext (set
    // by CheckProgress on each promotion) is cleared instead.
    if (bCurrent)
        m_llViewTime = StartMs(startTime);
    else
        m_bNeedNext = 0;
    if (eventID == 0)
        return 1;

    auto* event = new (std::nothrow) CEventInfo;
    // When allocation fails, the old records stay in place but the view is marked idle.
    if (!event) {
        m_nState = kIdle;
        return 0;
    }
    event->ip = ip ? ip : L"";
    event->port = static_cast<int>(port);
    event->cookie = cookie ? cookie : L"";
    event->eventID = static_cast<int>(eventID);
    event->endTime = endTime;
    event->mediaType = static_cast<int>(mediaType);
    event->startTime = startTime;
    event->frameCount = frameCount;
    event->eventName = eventName ? eventName : L"";
    event->timeStamp = timeStamp;
    event->startFrame = startFrame;
    event->hasAudio = hasAudio != 0;
    // The size of the picture area: the rectangle less the caption strip.
    event->width = m_rect.right - m_rect.left;
    event->height = m_rect.bottom - m_rect.top - m_nCaptionHeight;
    event->isCrossSite = 0;

    if (!bCurrent) {
        LockView();
        delete m_pNextEvent;
        m_pNextEvent = event;
        UnlockView();
        return 1;
    }
    // The record being replaced may be the one the active player reads:
    // that player stops (and lets go of it) before the record goes, whatever
    // the new event's media type.
    LockView();
    // The check is made under the lock, but StopEvent takes the lock itself, so it is called after
    // the lock is released.
    const bool playing = m_pActivePlayer != nullptr;
    UnlockView();
    if (playing)
        StopEvent();
    LockView();
    // Called again under this lock, so a player made active after the check is also stopped before
    // its record goes; with none it does nothing.
    ReleaseActivePlayer();
    delete m_pCurEvent;
    m_pCurEvent = event;
    m_nState = kReady;
    UnlockView();
    return 1;
}

BOOL CEventView::ClearEvents() {
    if (m_nCaptionHeight > 0) {
        if (m_titleLabel.GetSafeHwnd())
            SetWindowTextW(m_titleLabel, L"");
        ShowTimeLabel(FormatTimeLabel(-1));
    }
    LockView();
    DeleteEventsLocked();
    UnlockView();
    // These fields are atomics, so they are reset outside the lock.
    m_nState = kIdle;
    m_bNeedNext = 0;
    m_llViewTime = 0;
    m_nRate = 1;
    return 1;
}

void CEventView::DeleteEventsLocked() {
    // The active player lets go of the records before they are deleted.
    ReleaseActivePlayer();
    delete m_pCurEvent;
    delete m_pNextEvent;
    m_pCurEvent = nullptr;
    m_pNextEvent = nullptr;
}

BOOL CEventView::BuildStreamUrl(CEventInfo* event) {
    // A cookie with a line break is refused before it is percent-encoded.
    if (HoldsLineBreak(event->cookie))
        return 0;
    const CString cookie = PercentEncoded(event->cookie);
    // Media type 0 gets a relative path with playrate 1 and checkpgid 0; any other type gets an
    // absolute url on the event's ip and port, whose host must be plain.
    if (event->mediaType == 0) {
        event->url.Format(
            L"surveillance/cgi/player_src.cgi?eventid=%d&framestart=%d&timestamp=%d&playrate=%d&checkpgid=%d"
            L"&cookie_cms=%s&isCrossSite=%d&changerate=1",
            event->eventID, static_cast<int>(event->startFrame), static_cast<int>(event->timeStamp), 1, 0,
            cookie.GetString(), event->isCrossSite);
        return 1;
    }
    if (!IsPlainUrlHost(event->ip.GetString()))
        return 0;
    event->url.Format(L"http://%s:%d/surveillance/cgi/event.cgi?action=eventStream&eventId=%d&cookie=%s&isCrossSite=%d",
                      event->ip.GetString(), event->port, event->eventID, cookie.GetString(), event->isCrossSite);
    return 1;
}
