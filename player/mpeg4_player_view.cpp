// What the MPEG-4 player shows and how: rate, sound, zoom and pan, the video
// window's place, and the snapshot.
#include "mpeg4_player_log.h"
#include "player/player_clock.h"
#include "player/player_settings.h"
#include "player/snapshot_dialog.h"

#include <cstdlib>

BOOL CMpeg4Player::SetRate(int rate) {
    CMediaPlayer::SetRate(rate);
    const float speed = m_nRate > 0 ? static_cast<float>(m_nRate) : 1.0f / static_cast<float>(std::abs(m_nRate));
    if (!m_pMediaPlayer)
        return 0;
    libvlc_media_player_set_rate(m_pMediaPlayer, speed, &m_exception);
    if (Failed()) {
        LogFailure(m_pEventInfo, "libvlc_media_player_set_rate");
        return 0;
    }
    return 1;
}

BOOL CMpeg4Player::SetVolume(int volume) {
    if (!m_pInst)
        return 0;
    libvlc_audio_set_volume(m_pInst, volume * 2, &m_exception);
    if (Failed()) {
        Mpeg4Log(m_pEventInfo, MPEG4_LOG_PREFIX L"cannot set volume: %d.", volume);
        return 0;
    }
    return 1;
}

BOOL CMpeg4Player::SetMute(BOOL mute) {
    if (!m_pInst)
        return 0;
    BOOL current = libvlc_audio_get_mute(m_pInst, &m_exception);
    if (Failed())
        current = m_bLastMute;
    BOOL result = 1;
    if ((current != 0) != (mute != 0)) {
        libvlc_audio_set_mute(m_pInst, mute, &m_exception);
        if (Failed()) {
            Mpeg4Log(m_pEventInfo, MPEG4_LOG_PREFIX L"cannot set mute.");
            result = 0;
        }
    }
    m_bLastMute = mute;
    return result;
}

BOOL CMpeg4Player::SetZoom(int level) {
    if (!m_pMediaPlayer)
        return 0;
    // The picture's size is fetched until libvlc knows it, then kept.
    if (m_nSourceWidth == 0) {
        const int width = libvlc_video_get_width(m_pMediaPlayer, &m_exception);
        if (Failed()) {
            LogFailure(m_pEventInfo, "libvlc_video_get_width");
            return 0;
        }
        m_nSourceWidth = width;
        m_rcCrop.right = width;
    }
    if (m_nSourceHeight == 0) {
        const int height = libvlc_video_get_height(m_pMediaPlayer, &m_exception);
        if (Failed()) {
            LogFailure(m_pEventInfo, "libvlc_video_get_height");
            return 0;
        }
        m_nSourceHeight = height;
        m_rcCrop.bottom = height;
    }
    if (m_nSourceWidth == 0 || m_nSourceHeight == 0)
        return 0;
    CMediaPlayer::SetZoom(level);
    libvlc_media_player_set_render_rect(m_pMediaPlayer, m_rcCrop.left, m_rcCrop.top, m_rcCrop.right, m_rcCrop.bottom,
                                        &m_exception);
    if (Failed()) {
        LogFailure(m_pEventInfo, "libvlc_media_player_set_render_rect");
        return 0;
    }
    return 1;
}

BOOL CMpeg4Player::Pan(int dx, int dy) {
    // Until the picture's size is known there is nothing to move over: no
    // rectangle is sent, as with zoom.
    if (!m_pMediaPlayer || m_nSourceWidth == 0 || m_nSourceHeight == 0)
        return 0;
    CMediaPlayer::Pan(dx, dy);
    libvlc_media_player_set_render_rect(m_pMediaPlayer, m_rcCrop.left, m_rcCrop.top, m_rcCrop.right, m_rcCrop.bottom,
                                        &m_exception);
    if (Failed()) {
        LogFailure(m_pEventInfo, "libvlc_media_player_set_render_rect");
        return 0;
    }
    return 1;
}

BOOL CMpeg4Player::SetRect(int left, int top, int right, int bottom) {
    if (!m_hVideoWnd)
        return 0;
    // From another thread than the window's, the move is posted to the
    // window's thread instead of waited for: a tick thread holding the
    // view's mutex must never wait on a user-interface thread that waits on
    // that mutex.
    UINT flags = SWP_NOZORDER;
    if (GetWindowThreadProcessId(m_hVideoWnd, nullptr) != GetCurrentThreadId())
        flags |= SWP_ASYNCWINDOWPOS | SWP_NOACTIVATE;
    SetWindowPos(m_hVideoWnd, nullptr, left, top, right - left, bottom - top, flags);
    InvalidateRect(m_hVideoWnd, nullptr, FALSE);
    return 1;
}

BOOL CMpeg4Player::Show(BOOL show) {
    if (!m_hVideoWnd)
        return 0;
    if (show) {
        ShowWindow(m_hVideoWnd, SW_SHOW);
        EnableWindow(m_hVideoWnd, TRUE);
        InvalidateRect(m_hVideoWnd, nullptr, FALSE);
    } else {
        ShowWindow(m_hVideoWnd, SW_HIDE);
        EnableWindow(m_hVideoWnd, FALSE);
    }
    return 1;
}

BOOL CMpeg4Player::Snapshot() {
    if (!m_pMediaPlayer)
        return 0;
    wchar_t path[kVlcTextBytes] = {};
    if (!SaveSnapshotDialog(path, m_hOwner))
        return 0;
    char utf8[kVlcTextBytes] = {};
    if (!WideCharToMultiByte(CP_UTF8, 0, path, -1, utf8, kVlcTextBytes, nullptr, nullptr))
        return 0;
    Mpeg4Log(m_pEventInfo, MPEG4_LOG_PREFIX L"Test: %S.", utf8);
    libvlc_video_take_snapshot(m_pMediaPlayer, utf8, 0, 0, &m_exception);
    if (Failed()) {
        LogFailure(m_pEventInfo, "libvlc_video_take_snapshot");
        return 0;
    }
    PlayerSleep(1);
    return g_bClosing ? 0 : 1;
}
