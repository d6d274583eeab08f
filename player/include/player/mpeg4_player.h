#pragma once
// CMpeg4Player: plays an event of media type 1 through libvlc2.dll, which
// fetches the stream, decodes it and paints into the player's video window
// (a CVlcStatic child of the owner). Each player has its own libvlc
// instance. The player has no thread: it blocks its caller with short fixed
// waits (PlayerSleep) while libvlc catches up on its own threads.
//
// The player borrows its CEventInfo (see event_info.h). Log lines that read
// the record are made only while the player holds one.

#include "libvlc2/libvlc.h"
#include "player/media_player.h"
#include "player/vlc_static.h"

class CMpeg4Player : public CMediaPlayer {
public:
    CMpeg4Player() = default;
    // Closes the player; the video window goes with m_wndVideo.
    ~CMpeg4Player() override;

    BOOL Init(HWND owner, RECT rect, const wchar_t* url, CEventInfo* info) override;
    BOOL Close() override;
    BOOL Play() override;
    BOOL Stop() override;
    BOOL Pause() override;
    BOOL StepBackward() override;
    BOOL StepForward() override;
    BOOL Seek(unsigned int frame) override;
    BOOL Snapshot() override;
    BOOL IsPlaying() override;
    int GetPosition(int kind) override;
    BOOL SetRect(int left, int top, int right, int bottom) override;
    BOOL Show(BOOL show) override;
    BOOL SetVolume(int volume) override;
    BOOL SetRate(int rate) override;
    BOOL SetMute(BOOL mute) override;
    BOOL SetZoom(int level) override;
    BOOL Pan(int dx, int dy) override;
    BOOL SetSource(CEventInfo* info) override;

    // 0 without a media player, -1 when the query failed, else libvlc's state.
    int GetVlcState();

    CEventInfo* m_pEventInfo = nullptr;
    HWND m_hVideoWnd = nullptr;
    BOOL m_bLastMute = 0;
    libvlc_exception_t m_exception = {};
    libvlc_instance_t* m_pInst = nullptr;
    libvlc_media_t* m_pMedia = nullptr;
    libvlc_media_player_t* m_pMediaPlayer = nullptr;
    CVlcStatic m_wndVideo;

private:
    bool Failed() const { return libvlc_exception_raised(&m_exception) != 0; }
    // Calls a control of the media player between its prepare and finish log
    // lines; false, with the failure line, when libvlc raised.
    bool CallLogged(void (*control)(libvlc_media_player_t*, libvlc_exception_t*), const char* name);
    // The current time and length, as their low 32 bits taken signed.
    int CurrentTime();
    int Length();
    // Releases the media and the media player, without stopping.
    void ReleaseMedia();
};

// The libvlc start arguments of a player: 12, or 16 with the
// "plugins.debug" marker; each an ANSI string in its own 1024-byte buffer.
// No array (and a count of 0) when memory runs out.
char** BuildVlcArguments(CMpeg4Player* player, int* count);
void FreeVlcArguments(int count, char** arguments);

// Bytes of each argument buffer and of the ANSI and UTF-8 path buffers.
constexpr int kVlcTextBytes = 1024;
