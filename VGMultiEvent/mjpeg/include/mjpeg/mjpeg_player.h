#pragma once
// CMjpegPlayer: plays an event of media type 0 (motion JPEG). Its fetch
// thread (CMFThread) asks the appliance for a multipart stream that starts
// at the player's frame counter, reads one picture per tick into its picture
// memory, decodes it with GDI+ and draws it into m_rcDest of the owner
// window through the crop rectangle that zoom and pan keep. Seeking,
// stepping and rate changes reconnect with a request built from the
// counter; a rate change is also announced to the appliance (RequestRate).
//
// GDI+ must be started before a player draws (the main dialog does it).
//
// Threads: the view's tick thread and the user-interface thread call the
// operations (serialised by the view's mutex), but for SetRate, which waits
// for the appliance's answer and may run beside any of them but the
// destructor; the fetch thread advances m_nFrame, replaces the picture and
// draws. The picture, the crop, the destination, the record and fetch thread
// pointers are read and written under m_lock; the frame counter and the
// fetch thread's command are atomic words.
//
// The player borrows its CEventInfo (see event_info.h).

#include "mjpeg/recursive_lock.h"
#include "player/event_info.h"
#include "player/media_player.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <mutex>

namespace Gdiplus {
class GpImage;
}

class CMFThread;

class CMjpegPlayer : public CMediaPlayer {
public:
    CMjpegPlayer();
    // Ends the fetch thread and frees the picture.
    ~CMjpegPlayer() override;

    // The url is not used: the stream request is built from the record.
    // 0 without owner or record, or when the first connection failed; in
    // the latter case the fetch thread stays and keeps trying once playing.
    BOOL Init(HWND owner, RECT rect, const wchar_t* url, CEventInfo* info) override;
    BOOL Close() override;
    BOOL Play() override;
    BOOL Stop() override;
    BOOL Pause() override;
    BOOL StepBackward() override;
    BOOL StepForward() override;
    BOOL Seek(unsigned int frame) override;
    // Saves the last picture as JPEG under a name the user picks: 1 only
    // when the file was written.
    BOOL Snapshot() override;
    int GetPosition(int kind) override;
    BOOL Draw() override;
    BOOL SetRect(int left, int top, int right, int bottom) override;
    BOOL Show(BOOL show) override;
    // Motion JPEG has no sound: both answer 0.
    BOOL SetVolume(int volume) override;
    BOOL SetRate(int rate) override;
    BOOL SetMute(BOOL mute) override;
    BOOL SetZoom(int level) override;
    BOOL Pan(int dx, int dy) override;
    BOOL SetSource(CEventInfo* info) override;

    // Asks the fetch thread to stop without waiting for it: a read or
    // connect it waits in ends within a slice, whatever the appliance does.
    // The next SetSource, Close or the destructor, which end the thread,
    // then find it finished; until then the player shows no new picture.
    // Lets a caller stop several players side by side.
    void AskToStop();

    // How long a rate exchange may take, whatever the appliance does.
    static constexpr std::chrono::milliseconds kRateRequestLimit{1000};

    // Tells the event's appliance the new rate over HTTP (ip, port,
    // timeStamp, cookie and isCrossSite are read): TRUE only when it
    // answered status 200 with "success" in the first line of the body.
    // The whole exchange ends within the limit.
    static BOOL RequestRate(const CEventInfo& event, int rate, std::chrono::milliseconds limit = kRateRequestLimit);

    // Takes the picture the fetch thread decoded (may be null: a part that
    // was not a picture draws nothing); the old one is freed.
    void ReplacePicture(Gdiplus::GpImage* picture);
    // As ReplacePicture, but hands the old picture back (null when there
    // was none) instead of freeing it: no thread draws it any more.
    Gdiplus::GpImage* ExchangePicture(Gdiplus::GpImage* picture);
    // The stream request the fetch thread makes next, from the record, the
    // frame counter and the rate; the cookie's value only when asked for
    // (log lines go without it).
    CString BuildStreamUrl(int rate, bool withCookie) const;
    // The record's url becomes the stream request the fetch thread makes
    // next (BuildStreamUrl with the cookie).
    void RebuildStreamUrl(int rate);
    // The frame counter moves on by one picture at the rate: by the rate at
    // rate 1 and above, by 1 below.
    void AdvanceFrame(int rate);

    CEventInfo* m_pEventInfo = nullptr;  // borrowed
    RECT m_rcDest = {0, 0, 0, 0};        // in the owner's client coordinates
    CMFThread* m_pThread = nullptr;      // owned
    std::atomic<unsigned int> m_nFrame{0};
    Gdiplus::GpImage* m_pImage = nullptr;  // owned, decoded into memory of its own
    std::atomic<bool> m_bShow{true};
    int m_nCheckPgId = 1;  // the request's checkpgid; the view sets 0
    // The limit of SetRate's requests: kRateRequestLimit; a test lengthens
    // it to be sure a slow answer still comes in time.
    std::chrono::milliseconds m_rateRequestLimit = kRateRequestLimit;
    // Rates the appliance confirmed after the player was given another
    // record: dropped, not taken. Under m_lock.
    unsigned int m_nStaleRatesDropped = 0;

    // Guards m_pImage, m_rcCrop, the source size, m_rcDest and the
    // m_pEventInfo and m_pThread pointers (their changes), and makes
    // each change of the state with the fetch thread's command one step, so
    // the end that drawing finds cannot undo a seek made meanwhile.
    RecursiveLock m_lock;

private:
    // Starts a fresh fetch thread for the current record: 0 when the first
    // connection failed (the thread then stays).
    BOOL StartThread();
    void EndThread();
    // The record becomes the player's (under the lock).
    void TakeRecord(CEventInfo* info);
    void InvalidateDest();
    // Sets the fetch thread's command; no thread gives 0.
    BOOL Command(int command, int state);

    // Records given so far, so that a rate confirmed for one is not taken
    // for the next; under m_lock.
    unsigned int m_nRecordsTaken = 0;
};

// The CLSID of GDI+'s JPEG encoder: its index among the encoders, or -1 when
// there is none or memory runs out.
int GetJpegEncoderClsid(CLSID* clsid);
