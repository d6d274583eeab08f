// Playing, pausing, stepping and seeking the MPEG-4 player, and what it
// reports of its position.
#include "mpeg4_player_log.h"
#include "player/player_clock.h"
#include "player/player_settings.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr DWORD kWaitMs = 250;
// Eight polls of kWaitMs give Play at most 8 × 250 = 2000 ms of waiting before it seeks to the
// start frame.
constexpr int kPlayPolls = 8;
// A backward step goes 1250 ms back and a forward step 750 ms ahead. A forward target within
// kEndMarginMs of the length ends the step as stopped.
constexpr int kStepBackMs = 1250;
constexpr int kStepForwardMs = 750;
constexpr int kEndMarginMs = 200;
// When libvlc is not paused, a time within this much of the length marks the player stopped.
constexpr int kNearEndMs = 1000;
// Bound on the busy poll that waits for libvlc to leave the playing state during a forward step.
constexpr DWORD kStepPollMs = 1500;

}  // namespace

// The -1 of a failed query ends Play's wait loop early.
int CMpeg4Player::GetVlcState() {
    if (!m_pMediaPlayer)
        return 0;
    const libvlc_state_t state = libvlc_media_player_get_state(m_pMediaPlayer, &m_exception);
    return Failed() ? -1 : state;
}

bool CMpeg4Player::CallLogged(void (*control)(libvlc_media_player_t*, libvlc_exception_t*), const char* name) {
    LogPrepare(m_pEventInfo, name);
    control(m_pMediaPlayer, &m_exception);
    if (Failed()) {
        LogFailure(m_pEventInfo, name);
        return false;
    }
    LogFinish(m_pEventInfo, name);
    return true;
}

int CMpeg4Player::CurrentTime() {
    // A 64-bit time above INT_MAX wraps to a negative int. StepBackward refuses any time of zero
    // or below.
    return static_cast<int>(static_cast<uint32_t>(libvlc_media_player_get_time(m_pMediaPlayer, &m_exception)));
}

int CMpeg4Player::Length() {
    return static_cast<int>(static_cast<uint32_t>(libvlc_media_player_get_length(m_pMediaPlayer, &m_exception)));
}

BOOL CMpeg4Player::Play() {
    if (!m_pMediaPlayer)
        return 0;
    if (!CallLogged(libvlc_media_player_play, "libvlc_media_player_play"))
        return 0;
    m_nState = kPlaying;

    if (m_pEventInfo && m_pEventInfo->startFrame != 0) {
        // Give libvlc up to two seconds to start playing before the jump.
        for (int poll = 0; poll < kPlayPolls; ++poll) {
            const int state = GetVlcState();
            // When the state query fails, polling stops but the seek still happens.
            if (state == -1)
                break;
            // The sleep comes before the Playing check, so at least one 250 ms wait always
            // precedes the seek.
            PlayerSleep(kWaitMs);
            if (state == libvlc_Playing)
                break;
        }
        // m_nState is already kPlaying here, so Seek sets the time directly and does not come back
        // into Play.
        Seek(m_pEventInfo->startFrame);
    }
    return 1;
}

BOOL CMpeg4Player::Stop() {
    if (!m_pMediaPlayer)
        return 0;
    if (!CallLogged(libvlc_media_player_stop, "libvlc_media_player_stop"))
        return 0;
    m_nState = kStopped;
    return 1;
}

BOOL CMpeg4Player::Pause() {
    if (!m_pMediaPlayer)
        return 0;
    libvlc_media_player_pause(m_pMediaPlayer, &m_exception);
    if (Failed()) {
        LogFailure(m_pEventInfo, "libvlc_media_player_pause");
        return 0;
    }
    // libvlc's pause toggles, and so does m_nState. From kStopped it becomes kPaused.
    m_nState = m_nState == kPaused ? kPlaying : kPaused;
    return 1;
}

BOOL CMpeg4Player::StepBackward() {
    if (!m_pMediaPlayer || m_nState != kPaused)
        return 0;
    const int time = CurrentTime();
    if (time <= 0)
        return 0;
    // The step back is clamped at the start: a time of 800 ms gives a target of 0.
    const int target = std::max(time - kStepBackMs, 0);
    // The first Pause resumes playback and the second pauses again. If set_time fails, the player
    // is left playing with m_nState set to kPlaying.
    Pause();
    libvlc_media_player_set_time(m_pMediaPlayer, target, &m_exception);
    if (Failed()) {
        LogFailure(m_pEventInfo, "libvlc_media_player_set_time");
        return 0;
    }
    PlayerSleep(kWaitMs);
    Pause();
    return 1;
}

BOOL CMpeg4Player::StepForward() {
    if (!m_pMediaPlayer || m_nState != kPaused)
        return 0;
    const int length = Length();
    const int time = CurrentTime();
    if (GetVlcState() != libvlc_Paused) {
        // CMediaPlayer::Stop only sets m_nState; libvlc itself is not stopped.
        if (time >= length - kNearEndMs)
            CMediaPlayer::Stop();
        return 0;
    }
    const int end = length - kEndMarginMs;
    const int target = time + kStepForwardMs;
    // With a length of 10000 ms the end is 9800: a time of 9100 gives a target of 9850 and stops,
    // while a time of 9000 gives 9750 and steps.
    if (target >= end) {
        CMediaPlayer::Stop();
        return 0;
    }
    Pause();
    libvlc_media_player_set_time(m_pMediaPlayer, target, &m_exception);
    if (Failed()) {
        LogFailure(m_pEventInfo, "libvlc_media_player_set_time");
        return 0;
    }
    PlayerSleep(kWaitMs);
    if (CurrentTime() >= end || GetVlcState() != libvlc_Playing) {
        CMediaPlayer::Stop();
        return 0;
    }
    Pause();
    // Polled without sleeping, so that the step ends as soon as libvlc has
    // paused again.
    const DWORD first = PlayerTime();
    // Unsigned subtraction keeps the 1500 ms bound correct across a PlayerTime wrap.
    while (GetVlcState() == libvlc_Playing && PlayerTime() - first < kStepPollMs) {
    }
    if (CurrentTime() >= end || GetVlcState() != libvlc_Paused) {
        CMediaPlayer::Stop();
        return 0;
    }
    return 1;
}

BOOL CMpeg4Player::Seek(unsigned int frame) {
    if (!m_pMediaPlayer)
        return 0;
    if (m_nState == kStopped) {
        if (!m_pEventInfo)
            return 0;
        // The requested frame is written into the borrowed record as its start frame, and Play
        // seeks to it after starting.
        m_pEventInfo->startFrame = frame;
        return Play();
    }
    if (m_nState == kPaused) {
        Pause();
        PlayerSleep(kWaitMs);
        // Returns 0 when the control closes during the wait, with libvlc already resumed.
        if (g_bClosing)
            return 0;
    }
    // A frame count of 0 would divide by zero in the per-frame length below.
    if (!m_pEventInfo || m_pEventInfo->frameCount == 0)
        return 0;
    // Single precision throughout, as the position has always been computed.
    const libvlc_time_t length = libvlc_media_player_get_length(m_pMediaPlayer, &m_exception);
    const float perFrame =
        static_cast<float>(static_cast<float>(length) / static_cast<float>(m_pEventInfo->frameCount));
    // With a length of 60000 ms and 1500 frames, each frame is 40 ms, so frame 300 seeks to 12000
    // ms.
    const float position = static_cast<float>(perFrame * static_cast<float>(frame));
    libvlc_media_player_set_time(m_pMediaPlayer, static_cast<libvlc_time_t>(position), &m_exception);
    if (Failed()) {
        Mpeg4Log(m_pEventInfo, MPEG4_LOG_PREFIX L"libvlc_media_player_set_time failure with frame index: %d.",
                 static_cast<int>(frame));
        return 0;
    }
    return 1;
}

// Kind 0 gives the frame count. Kind 1 gives the current frame, rounded up from time × frames /
// length. Any other kind gives 0.
int CMpeg4Player::GetPosition(int kind) {
    if (!m_pEventInfo)
        return 0;
    if (kind == 0)
        return static_cast<int>(m_pEventInfo->frameCount);
    if (kind != 1 || !m_pMediaPlayer)
        return 0;
    const int length = Length();
    const int time = CurrentTime();
    // An unknown or failed length of 0 or below gives 0 rather than a division by it.
    if (length <= 0)
        return 0;
    // With 1500 frames, a length of 60000 and a time of 12010, the result is 300.25, rounded up to
    // 301.
    const float frame = std::ceil(static_cast<float>(static_cast<double>(m_pEventInfo->frameCount) / length * time));
    // Saturated: a position past the int range is the range's end, not an
    // overflow.
    if (std::isnan(frame))
        return 0;
    if (frame >= 2147483648.0f)
        return INT_MAX;
    if (frame <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(frame);
}

BOOL CMpeg4Player::IsPlaying() {
    if (!m_pMediaPlayer)
        return 0;
    // Reads libvlc's state, not m_nState. Opening and buffering count as playing; every other
    // state, and the -1 of a failed query, gives 0.
    switch (GetVlcState()) {
    case libvlc_NothingSpecial:
    case libvlc_Opening:
    case libvlc_Buffering:
    case libvlc_Playing:
    case libvlc_Forward:
    case libvlc_Backward:
        return 1;
    default:
        return 0;
    }
}
