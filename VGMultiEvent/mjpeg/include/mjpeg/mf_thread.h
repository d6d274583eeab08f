#pragma once
// CMFThread: the fetch thread of a motion-JPEG player. Every tick (33 ms, or
// |rate| x 33 ms below rate 1, or 500 ms after a failed connect) it acts on
// m_nCommand: 0 run (read and draw one picture, advance the frame counter
// by the rate), 1 stop (close the connection), 2 reconnect and run,
// 3 reconnect, show one picture, then stop. Ticks keep to deadlines one
// period apart (TickSchedule), so reading, decoding and drawing a picture
// take nothing from the rate of about 30 pictures a second.
//
// Stopping never needs the forced end of the thread base: AskToStop (and
// Destroy, which asks first) interrupts the stream, which ends a connect or
// receive in progress within a slice whatever the appliance does, and sets
// the kill event; only Destroy waits for the thread.

#include "player/base_thread.h"

#include <windows.h>

#include <atomic>
#include <mutex>

namespace Gdiplus {
class GpImage;
}

class CMjpegPlayer;
class MjpegStream;

class CMFThread : public CBaseThread {
public:
    enum Command { kRun = 0, kStop = 1, kReconnectAndRun = 2, kShowOneAndStop = 3 };
    static constexpr SIZE_T kFrameMemoryBytes = 0xA0000;
    static constexpr int kTickMs = 33;
    static constexpr int kRetryMs = 500;

    explicit CMFThread(CMjpegPlayer* player);
    ~CMFThread() override;

    // Makes the thread and the picture memory, then the first connection on
    // the caller's thread, before the thread runs: 1 when connected.
    BOOL Start();
    // Opens a stream for the record's current url: 1 when open.
    BOOL Connect();
    // Closes the stream, rebuilds the url from the frame counter and the
    // rate, connects and sets the tick period.
    BOOL ResetConnection();
    // Reads one picture into the picture memory and decodes it: 1 when the
    // player should draw (also the old picture after a failed read).
    BOOL DecodeFrame();
    // Interrupts the stream and sets the kill event without waiting: the
    // thread ends by itself within a slice; a connect the caller's thread
    // makes in Start ends as well. The thread makes no further connection.
    void AskToStop();
    // AskToStop, then waits for the thread, closes the stream and frees the
    // picture memory and the spare picture.
    void Destroy() override;
    void Run() override;

    CMjpegPlayer* m_pPlayer;
    std::atomic<int> m_nCommand{kStop};
    int m_bFirst = 1;
    MjpegStream* m_pStream = nullptr;  // owned; swapped under m_streamLock
    HGLOBAL m_hFrameMem = nullptr;
    std::atomic<int> m_nInterval{kTickMs};
    std::atomic<int> m_nRate{1};

private:
    void CloseStream();
    void Tick();

    // The picture shown before the current one, no longer the player's:
    // the next picture is copied into it when the size is the same. The
    // fetch thread takes and replaces it; Destroy frees it, but only once
    // the thread has ended.
    Gdiplus::GpImage* m_pSpare = nullptr;
    std::mutex m_streamLock;  // guards the m_pStream pointer, not its reading
    std::atomic<bool> m_bStopping{false};
};
