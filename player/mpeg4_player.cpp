// Making and releasing the MPEG-4 player's libvlc objects: Init, SetSource,
// Close.
#include "libvlc2/cookie_redaction.h"
#include "mpeg4_player_log.h"
#include "player/player_clock.h"

#include <algorithm>
#include <string>

namespace {

// The fixed wait after Init and SetSource hand libvlc the video window, before control returns to
// the caller.
constexpr DWORD kSettleMs = 250;

// The address in the thread's ANSI code page, cut at 1023 bytes.
std::string AnsiAddress(const wchar_t* address) {
    if (!address || !*address)
        return {};
    // With a length of -1 the conversion counts the terminating null, so 1 or less means nothing
    // to convert, and 0 means the conversion failed.
    const int bytes = WideCharToMultiByte(CP_THREAD_ACP, 0, address, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1)
        return {};
    std::string ansi(bytes, '\0');
    WideCharToMultiByte(CP_THREAD_ACP, 0, address, -1, ansi.data(), bytes, nullptr, nullptr);
    // The resize drops the terminator and caps the text: a 1500-character ASCII address gives 1501
    // bytes and is kept as 1023.
    ansi.resize(std::min(bytes - 1, kVlcTextBytes - 1));
    return ansi;
}

}  // namespace

// Close releases the libvlc objects. The video window is a member and is destroyed with the
// object.
CMpeg4Player::~CMpeg4Player() {
    CMpeg4Player::Close();
}

BOOL CMpeg4Player::Init(HWND owner, RECT rect, const wchar_t* url, CEventInfo* info) {
    // Close first, so a repeated Init releases the earlier instance and media player before making
    // new ones. Close's log lines still use the previous event record.
    Close();
    m_hOwner = owner;
    if (!owner)
        return 0;
    // On any early return below, the objects already made stay in the members until the next Close
    // or the destructor releases them.
    m_pEventInfo = info;
    if (!info)
        return 0;

    // A second Init keeps the video window it made the first time.
    if (!m_wndVideo.GetSafeHwnd())
        m_wndVideo.Create(L"", CVlcStatic::kStyle, rect, CWnd::FromHandle(owner), CVlcStatic::kControlId);
    m_wndVideo.m_hOwner = owner;
    m_hVideoWnd = m_wndVideo.GetSafeHwnd();
    if (!m_hVideoWnd)
        return 0;

    // Every later libvlc call reports through m_exception, and Failed reads it, so it is
    // initialised first.
    LogPrepare(m_pEventInfo, "libvlc_exception_init");
    libvlc_exception_init(&m_exception);
    LogFinish(m_pEventInfo, "libvlc_exception_init");

    int count = 0;
    char** arguments = BuildVlcArguments(this, &count);
    if (!arguments) {
        Mpeg4Log(m_pEventInfo, MPEG4_LOG_PREFIX L"initialize vlc auguments failure.");
        return 0;
    }
    LogPrepare(m_pEventInfo, "libvlc_new");
    libvlc_instance_t* instance = libvlc_new(count, arguments, &m_exception);
    // The argument strings are freed as soon as libvlc_new returns, whether or not it raised.
    FreeVlcArguments(count, arguments);
    if (Failed()) {
        LogFailure(m_pEventInfo, "libvlc_new");
        return 0;
    }
    m_pInst = instance;
    LogFinish(m_pEventInfo, "libvlc_new");

    const std::string address = AnsiAddress(url);
    LogPrepare(m_pEventInfo, "libvlc_media_new");
    libvlc_media_t* media = libvlc_media_new(m_pInst, address.c_str(), &m_exception);
    if (Failed()) {
        // The address is logged only in the form WithoutCookieValue returns.
        Mpeg4Log(m_pEventInfo, MPEG4_LOG_PREFIX L"libvlc_media_new failure: %S.", WithoutCookieValue(address).c_str());
        return 0;
    }
    m_pMedia = media;
    LogFinish(m_pEventInfo, "libvlc_media_new");

    LogPrepare(m_pEventInfo, "libvlc_media_player_new_from_media");
    libvlc_media_player_t* player = libvlc_media_player_new_from_media(m_pMedia, &m_exception);
    if (Failed()) {
        LogFailure(m_pEventInfo, "libvlc_media_player_new_from_media");
        return 0;
    }
    m_pMediaPlayer = player;
    LogFinish(m_pEventInfo, "libvlc_media_player_new_from_media");

    LogPrepare(m_pEventInfo, "libvlc_media_release");
    // Once the media player is made, the media is released at once. After a full Init, only the
    // instance and the media player are held.
    libvlc_media_release(m_pMedia);
    m_pMedia = nullptr;
    LogFinish(m_pEventInfo, "libvlc_media_release");

    LogPrepare(m_pEventInfo, "libvlc_media_player_set_drawable");
    // libvlc paints into the CVlcStatic child through this window handle.
    libvlc_media_player_set_drawable(m_pMediaPlayer, m_hVideoWnd, &m_exception);
    if (Failed()) {
        LogFailure(m_pEventInfo, "libvlc_media_player_set_drawable");
        return 0;
    }
    LogFinish(m_pEventInfo, "libvlc_media_player_set_drawable");

    PlayerSleep(kSettleMs);
    // m_nState becomes kStopped only when every step succeeded. Seek relies on this state to start
    // playback through Play.
    m_nState = kStopped;
    return 1;
}

// Releases in reverse order of making: media, media player, then the instance they came from. Each
// pointer is cleared, so a second Close does nothing and still returns 1.
BOOL CMpeg4Player::Close() {
    if (m_pMedia) {
        LogPrepare(m_pEventInfo, "libvlc_media_release");
        libvlc_media_release(m_pMedia);
        m_pMedia = nullptr;
        LogFinish(m_pEventInfo, "libvlc_media_release");
    }
    if (m_pMediaPlayer) {
        LogPrepare(m_pEventInfo, "libvlc_media_player_release");
        libvlc_media_player_release(m_pMediaPlayer);
        m_pMediaPlayer = nullptr;
        LogFinish(m_pEventInfo, "libvlc_media_player_release");
    }
    if (m_pInst) {
        LogPrepare(m_pEventInfo, "libvlc_release");
        libvlc_release(m_pInst);
        m_pInst = nullptr;
        LogFinish(m_pEventInfo, "libvlc_release");
    }
    return 1;
}

// Does the same as the first two steps of Close, but keeps the instance and writes no log lines,
// so SetSource can rebuild on the same instance.
void CMpeg4Player::ReleaseMedia() {
    if (m_pMedia) {
        libvlc_media_release(m_pMedia);
        m_pMedia = nullptr;
    }
    if (m_pMediaPlayer) {
        libvlc_media_player_release(m_pMediaPlayer);
        m_pMediaPlayer = nullptr;
    }
}

BOOL CMpeg4Player::SetSource(CEventInfo* info) {
    // The record is replaced even when null; from then on no log lines are made.
    m_pEventInfo = info;
    if (!info)
        return 0;
    Mpeg4Log(m_pEventInfo, MPEG4_LOG_PREFIX L"prepare to do SetSource().");
    if (!m_pInst) {
        Mpeg4Log(m_pEventInfo, MPEG4_LOG_PREFIX L"SetSource() m_pInst is NULL.");
        return 0;
    }
    // The old media player is gone before the new one is made. If a step below fails, the player
    // holds no media player and the transport calls return 0.
    ReleaseMedia();

    const std::string address = AnsiAddress(info->url);
    libvlc_media_t* media = libvlc_media_new(m_pInst, address.c_str(), &m_exception);
    if (Failed()) {
        Mpeg4Log(m_pEventInfo, MPEG4_LOG_PREFIX L"SetSource() libvlc_media_new failed.");
        return 0;
    }
    m_pMedia = media;
    libvlc_media_player_t* player = libvlc_media_player_new_from_media(m_pMedia, &m_exception);
    if (Failed()) {
        Mpeg4Log(m_pEventInfo, MPEG4_LOG_PREFIX L"SetSource() libvlc_media_player_new_from_media failed.");
        return 0;
    }
    m_pMediaPlayer = player;
    libvlc_media_release(m_pMedia);
    m_pMedia = nullptr;
    libvlc_media_player_set_drawable(m_pMediaPlayer, m_hVideoWnd, &m_exception);
    if (Failed()) {
        Mpeg4Log(m_pEventInfo, MPEG4_LOG_PREFIX L"SetSource() libvlc_media_player_set_drawable failed.");
        return 0;
    }
    // m_nState is left as it was before the source changed.
    PlayerSleep(kSettleMs);
    return 1;
}
