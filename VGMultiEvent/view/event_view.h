#pragma once
// CEventView: one place of the dialog's 2 by 2 grid. It keeps the current
// and the next event of its place, owns a motion-JPEG and an MPEG-4 player
// and plays each event with the one that matches its media type, and owns a
// tick thread (CEventCtrlThread) that starts the current event when the
// view's time reaches its start, follows its progress, notices its end and
// promotes the next event. Times are milliseconds; an event's start is its
// startTime (seconds) times 1000 as a 32-bit product.
//
// Threads and locking. The user-interface thread (every dialog call), the
// tick thread, the volume thread and the rate thread (RateRequests) reach a
// view. m_hMutex guards the two event records, m_pActivePlayer and every
// call into a player but a motion-JPEG player's rate, which waits for an
// appliance (SetRate); take it with LockView/UnlockView, which keep
// answering messages sent to the calling thread while they wait (a player
// called under the lock may send messages to windows of the user-interface
// thread). Windows (labels, the frame) are updated outside the lock. The scalar fields that several threads read are
// atomics.
//
// Event records: a player only borrows its record (event_info.h). A record
// is freed only after the player that was given it has been given the
// view's placeholder record (or another record), which a player's SetSource
// does only once its own reader has let go of the old one.

#include "player/base_thread.h"
#include "player/event_info.h"
#include "player/media_player.h"
#include "player_factory.h"
#include "rate_requests.h"
#include "x_static.h"

#include <windows.h>

#include <atomic>

class CEventView;
class CWnd;

class CEventCtrlThread : public CBaseThread {
public:
    explicit CEventCtrlThread(CEventView* view) : m_pView(view) {}
    ~CEventCtrlThread() override;

    // 1 when the thread runs (or already ran); 0 when it cannot be made.
    BOOL Start();
    // Asks the thread to stop and waits for it while answering messages
    // sent to this thread, so a tick that is updating a window of this
    // thread can finish; then the base's stop protocol.
    void Destroy() override;
    // Every 300 ms, while m_bEnabled is set, the view's tick.
    void Run() override;

    CEventView* m_pView;  // not owned
    // Set by the dialog while playback runs; cleared by it before it pauses
    // the view's player, and by the view when its list is finished.
    std::atomic<int> m_bEnabled{0};
};

// A rate k powers of two faster (k > 0) or slower (k < 0). Rate -N stands
// for 1/N; 0 is taken as 1.
int ScaleRate(int rate, int k);

// An event's start on the shared timeline in milliseconds: its start time
// (seconds) times 1000 as a 32-bit product, as the views and the dialog
// form it.
inline unsigned long long StartMs(unsigned int startTime) {
    return static_cast<unsigned int>(startTime * 1000u);
}

class CEventView {
public:
    enum State { kIdle = 0, kReady = 1, kPlaying = 2, kStopped = 3, kListFinished = 4 };

    // factory null: the standard players.
    explicit CEventView(int index, PlayerFactory* factory = nullptr);
    ~CEventView();
    CEventView(const CEventView&) = delete;
    CEventView& operator=(const CEventView&) = delete;

    // Places the view in the parent's client area (the caption strip is the
    // top captionHeight pixels of the rectangle, 0 for no captions), starts
    // the tick thread (disabled) and makes both players: 1 on success.
    BOOL Init(CWnd* parent, int captionHeight, int left, int top, int right, int bottom);
    // Asks the threads of the view's players to stop without waiting for
    // them (a read or connect of the motion-JPEG player's fetch thread ends
    // within a slice, whatever the appliance does), so that the dialog can
    // stop all views side by side: the stop (StopEvent) or the end of each
    // view that follows then waits for its threads no longer than a slice.
    // Takes no lock of the view.
    void AskPlayersToStop();
    // For the view's end: AskPlayersToStop, with the tick thread asked to
    // stop too and a waiting rate dropped.
    void AskThreadsToStop();
    // Stops the tick thread, then deletes both players and both events.
    BOOL DestroyPlayers();
    BOOL CreateLabels();
    BOOL CreatePlayers();
    // 0 motion JPEG, 1 MPEG-4: that player gets the picture area and the
    // other an empty rectangle; other types give null. Under the lock.
    CMediaPlayer* SelectPlayer(int mediaType);
    // bCurrent 1: the current event (view time set to its start, state 1);
    // 0: the next event. eventID 0 stores no event.
    BOOL SetEventInfo(BOOL bCurrent, const wchar_t* cameraName, const wchar_t* ip, unsigned int port,
                      const wchar_t* cookie, unsigned int eventID, const wchar_t* eventName, unsigned int startFrame,
                      unsigned int startTime, unsigned int endTime, unsigned int frameCount, unsigned int timeStamp,
                      unsigned int mediaType, int hasAudio);
    BOOL ClearEvents();
    // Starts the current event on its player: 1 when started or when there
    // is nothing to start, 0 on failure.
    BOOL PlayEvent();
    BOOL StopEvent();
    // The tick (the tick thread calls it; tests call it directly).
    void OnThreadTimer();
    void CheckProgress();
    // Follows the shared time: RateForTime, and SetRate when it asks for one.
    void SyncToTime(unsigned long long sharedTime, int sharedRate);
    // Keeps a view that does not play on the shared time and notes the lead
    // of one that plays; the rate that brings a playing view back in step
    // (a view ahead slowed, one in step at the shared rate), 0 for none.
    int RateForTime(unsigned long long sharedTime, int sharedRate);
    // 1 when the active player took the rate. A motion-JPEG player's rate
    // waits for its appliance's answer (up to a request's time limit), and
    // the lock stays free meanwhile.
    BOOL SetRate(int rate);
    // The rate goes to the view's rate thread (RateRequests), which sets it
    // once the request under way, if any, has ended, replacing a rate that
    // still waits: neither waits for an appliance.
    void AskRate(int rate) { m_rates.Ask(rate); }
    // For the timeline: AskRate, unless a rate is under way or waiting or
    // the appliance's back-off has not passed.
    void AskRateWhenDue(int rate) { m_rates.AskWhenDue(rate); }
    bool SettingRate() const { return m_rates.Busy(); }
    int SetZoom(int level);
    BOOL Pan(int dx, int dy);
    BOOL SetVolume(int volume);
    // Draws the picture (or black) and the frame; dc null: the parent's.
    void DrawFrame(HDC dc);
    // "<lead> x<rate>", or "--:--:-- x<rate>" for frame -1 or no event;
    // moves m_llViewTime to the frame's time.
    CString FormatTimeLabel(int frame);

    // Lets the tick thread do its per-tick work (enabled) or not.
    void EnableTick(BOOL enabled);

    void LockView();
    void UnlockView();

    HWND m_hParent = nullptr;
    int m_nIndex;
    std::atomic<int> m_nRate{1};
    CEventInfo* m_pCurEvent = nullptr;   // owned; under the lock
    CEventInfo* m_pNextEvent = nullptr;  // owned; under the lock
    CEventCtrlThread* m_pCtrlThread = nullptr;
    HANDLE m_hMutex;
    std::atomic<int> m_bNeedNext{0};
    std::atomic<unsigned long long> m_llViewTime{0};
    std::atomic<long long> m_llLead{0};
    int m_nCaptionHeight = 0;
    CxStatic m_titleLabel;
    CxStatic m_timeLabel;
    CMediaPlayer* m_pActivePlayer = nullptr;  // under the lock
    CMediaPlayer* m_pMpeg4Player = nullptr;
    CMediaPlayer* m_pMjpegPlayer = nullptr;
    RECT m_rect = {0, 0, 0, 0};
    std::atomic<int> m_bSelected{0};
    std::atomic<int> m_bShowBorder{1};
    std::atomic<int> m_nState{kIdle};
    std::atomic<int> m_nVolume{0};
    std::atomic<int> m_nZoom{1};
    int m_nLastFrame = -1;  // the tick thread's

private:
    // Stops the active player and hands it the placeholder record; the
    // caller holds the lock. 0 without an active player.
    BOOL ReleaseActivePlayer();
    // Both records go, after the active player let go of them; lock held.
    void DeleteEventsLocked();
    // Hands a player that may hold a view record the placeholder.
    void ForgetRecords(CMediaPlayer* player);
    // Builds the current event's stream url; 0 when a value from the page
    // cannot go into one.
    BOOL BuildStreamUrl(CEventInfo* event);
    void ShowTimeLabel(const CString& text);
    // After a stop: the time label without a frame, and the frame drawn
    // once without its plain border.
    void ShowStoppedFrame();
    // SetRate for the rate thread: whether the rate was asked for at all.
    RateRequests::Outcome AskPlayerForRate(int rate);
    // LockView, unless `abandon` is set first: false then.
    bool LockViewUnless(HANDLE abandon);
    RECT PictureArea() const;

    PlayerFactory* m_pFactory;
    // Events started, so that a rate answered for one is not taken for a
    // later one; under the lock.
    unsigned int m_nStarts = 0;
    // What a player holds while it has no event: valid as long as the view.
    CEventInfo m_placeholder;
    // Declared last, so destroyed first: its thread calls the view.
    RateRequests m_rates{[this](int rate) { return AskPlayerForRate(rate); }};
};
