/*
 * Builds the request path for an event's stream on player_src.cgi from the event record, the
 * player's current frame and a rate, and moves that frame forward once per step.
 */
#include "mjpeg/mjpeg_player.h"
#include "mjpeg/query_value.h"

// withCookie false leaves cookie_cms empty; otherwise the cookie is percent-encoded so its ';',
// '=' and spaces stay inside one query value.
CString CMjpegPlayer::BuildStreamUrl(int rate, bool withCookie) const {
    const CEventInfo& event = *m_pEventInfo;
    CString url;
    url.Format(L"surveillance/cgi/player_src.cgi?eventid=%d&framestart=%d&timestamp=%d&playrate=%d&checkpgid=%d"
               L"&cookie_cms=%s&isCrossSite=%d&changerate=1",
               event.eventID, static_cast<int>(m_nFrame.load()), static_cast<int>(event.timeStamp), rate, m_nCheckPgId,
               withCookie ? PercentEncoded(event.cookie).GetString() : L"", event.isCrossSite);
    return url;
}

void CMjpegPlayer::RebuildStreamUrl(int rate) {
    m_pEventInfo->url = BuildStreamUrl(rate, true);
}

void CMjpegPlayer::AdvanceFrame(int rate) {
    // Rates below one, including zero and negatives, still advance one frame: rate 4 adds 4, rate
    // -4 adds 1.
    m_nFrame += rate >= 1 ? static_cast<unsigned int>(rate) : 1u;
}
