/*
 * Base-player behaviour kept only in fields: Stop and IsPlaying go by m_nState, Draw does nothing,
 * and GetState reports m_nState.
 */
#include "player/media_player.h"

int CMediaPlayer::SetOwner(HWND owner) {
    m_hOwner = owner;
    return 0;
}

BOOL CMediaPlayer::Stop() {
    m_nState = kStopped;
    return 1;
}

BOOL CMediaPlayer::IsPlaying() {
    return m_nState == kPlaying;
}

BOOL CMediaPlayer::Draw() {
    return 1;
}

int CMediaPlayer::GetState() {
    return m_nState;
}

BOOL CMediaPlayer::SetRate(int rate) {
    // A rate of 0 is stored as 1, so the MPEG-4 player's speed of 1/|rate| for non-positive rates
    // never divides by zero.
    m_nRate = rate == 0 ? 1 : rate;
    return 1;
}
