#include "event_view.h"

#include "player/log_thread.h"

namespace {

constexpr int kMaxZoom = 30;
constexpr int kMaxSlowdownSteps = 5;
constexpr unsigned long long kLeadStepMs = 500;

}  // namespace

void CEventView::SyncToTime(unsigned long long sharedTime, int sharedRate) {
    if (const int rate = RateForTime(sharedTime, sharedRate))
        SetRate(rate);
}

int CEventView::RateForTime(unsigned long long sharedTime, int sharedRate) {
    if (m_nState != kPlaying) {
        m_llViewTime = sharedTime;
        return 0;
    }
    const long long lead = static_cast<long long>(m_llViewTime - sharedTime);
    m_llLead = lead;
    const int rate = m_nRate;
    const unsigned long long step = rate > 1 ? rate * kLeadStepMs : kLeadStepMs;
    // The shared time is the earliest view's, so the lead is read unsigned.
    unsigned long long k = static_cast<unsigned long long>(lead) / step;
    if (k > kMaxSlowdownSteps)
        k = kMaxSlowdownSteps;
    if (k >= 1 && rate >= sharedRate)
        return ScaleRate(sharedRate, -static_cast<int>(k));
    if (lead == 0 && rate != sharedRate)
        return sharedRate;
    return 0;
}

BOOL CEventView::SetRate(int rate) {
    return AskPlayerForRate(rate) == RateRequests::kTaken;
}

RateRequests::Outcome CEventView::AskPlayerForRate(int rate) {
    if (rate == 0)
        rate = 1;
    if (!LockViewUnless(m_rates.Ending()))
        return RateRequests::kNotAsked;
    CMediaPlayer* player = m_nState == kPlaying ? m_pActivePlayer : nullptr;
    if (!player) {
        UnlockView();
        return RateRequests::kNotAsked;
    }
    BOOL taken;
    if (player == m_pMjpegPlayer) {
        // Its appliance may take up to the request's time limit to answer,
        // and the page's thread takes the lock on every timeline tick: the
        // player guards what a rate changes itself, and lives as long as the
        // view's players do (they go only once the rate thread has ended).
        const unsigned int start = m_nStarts;
        UnlockView();
        taken = player->SetRate(rate);
        if (!LockViewUnless(m_rates.Ending()))
            return RateRequests::kNotAsked;
        if (m_nStarts != start || m_pActivePlayer != player) {
            UnlockView();  // the event stopped meanwhile: the answer was for it
            return RateRequests::kNotAsked;
        }
    } else {
        taken = player->SetRate(rate);
    }
    if (taken)
        m_nRate = rate;
    else
        DebugLog(L"[CEventView%d] Set rate: %d failed!.", m_nIndex, rate);
    UnlockView();
    return taken ? RateRequests::kTaken : RateRequests::kRefused;
}

int CEventView::SetZoom(int level) {
    LockView();
    if (m_nState == kPlaying && m_pActivePlayer) {
        level = level < 1 ? 1 : level > kMaxZoom ? kMaxZoom : level;
        m_nZoom = level;
        m_pActivePlayer->SetZoom(level);
    }
    UnlockView();
    return m_nZoom;
}

BOOL CEventView::Pan(int dx, int dy) {
    LockView();
    const BOOL result = m_nState == kPlaying && m_pActivePlayer ? m_pActivePlayer->Pan(dx, dy) : 0;
    UnlockView();
    return result;
}

BOOL CEventView::SetVolume(int volume) {
    m_nVolume = volume;
    LockView();
    BOOL result = 0;
    if (m_pActivePlayer && m_pCurEvent && m_nState == kPlaying && m_pCurEvent->hasAudio) {
        m_pActivePlayer->SetMute(volume == 0);
        m_pActivePlayer->SetVolume(volume);
        DebugLog(L"[CEventView%d] Set volume = %d.", m_nIndex, volume);
        result = 1;
    }
    UnlockView();
    return result;
}

CString CEventView::FormatTimeLabel(int frame) {
    CString text;
    LockView();
    const CEventInfo* event = m_pCurEvent;
    if (frame < 0 || !event) {
        text = L"--:--:--";
    } else {
        const unsigned long long span = event->endTime - event->startTime;
        unsigned long long offset = span * 1000;
        if (event->frameCount != 0) {
            const unsigned long long product = static_cast<unsigned long long>(frame) * span;
            offset = product * 1000 / event->frameCount;
            // A frame on a whole second is shown as the second before it;
            // an offset below one second stays (no wrap when end is start).
            if (frame != 0 && product % event->frameCount == 0 && offset >= 1000)
                offset -= 1000;
        }
        m_llViewTime = StartMs(event->startTime) + offset;
        text.Format(L"%0.3f", static_cast<double>(static_cast<unsigned long long>(m_llLead.load())) / 1000.0);
    }
    UnlockView();
    CString rate;
    rate.Format(L" x%d", m_nRate.load());
    return text + rate;
}
