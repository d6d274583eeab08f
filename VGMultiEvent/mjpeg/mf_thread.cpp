/*
 * Runs the fetch thread of a motion-JPEG player. Start makes the thread suspended and allocates
 * the picture memory, then makes the first connection on the caller's thread before resuming it.
 * Run waits on a TickSchedule between ticks until the kill event is signalled. Each tick reads
 * m_nCommand once, then closes, reconnects or advances the frame counter, then decodes one part
 * and has the player draw. The stream pointer changes only under m_streamLock, and m_bStopping is
 * set under that same lock.
 */
#include "mjpeg/mf_thread.h"

#include "mjpeg/ansi_text.h"
#include "mjpeg/mjpeg_player.h"
#include "mjpeg/tick_schedule.h"
#include "mjpeg_stream.h"
#include "player/log_thread.h"
#include "player/player_settings.h"

#include <objidl.h>  // before GDI+, which needs it under WIN32_LEAN_AND_MEAN
#include <gdiplus.h>

#include <cstdlib>

CMFThread::CMFThread(CMjpegPlayer* player) : m_pPlayer(player) {}

CMFThread::~CMFThread() {
    Destroy();
}

BOOL CMFThread::Start() {
    if (!m_hThread) {
        // Suspended until the first connection is made: the stream is
        // published before the thread can look at it. Made under the stream
        // lock, so that AskToStop from another thread sees whole handles.
        {
            std::lock_guard lock(m_streamLock);
            Create(CREATE_SUSPENDED);
        }
        if (!m_hThread) {
            // On failure the thread is cleaned up at once, so the player finds a thread without a
            // handle.
            Destroy();
            return 0;
        }
    }
    if (!m_hFrameMem)
        m_hFrameMem = GlobalAlloc(GMEM_MOVEABLE, kFrameMemoryBytes);
    if (!m_hFrameMem) {
        Destroy();
        return 0;
    }
    const BOOL connected = Connect();
    m_bFirst = 0;
    ResumeThread(m_hThread);
    return connected;
}

BOOL CMFThread::Connect() {
    const CEventInfo* event = m_pPlayer->m_pEventInfo;
    if (!event)
        return 0;
    MjpegStream* stream = MjpegStream::Create(AnsiText(event->ip).c_str(), event->port, AnsiText(event->url).c_str(),
                                              AnsiText(event->user).c_str(), AnsiText(event->password).c_str(),
                                              AnsiText(event->cookie).c_str());
    if (!stream)
        return 0;
    {
        std::lock_guard lock(m_streamLock);
        // This is checked under the lock AskToStop takes, so a stream made after the interrupt is
        // dropped instead of being published uninterrupted.
        if (m_bStopping) {
            MjpegStream::Destroy(stream);
            return 0;
        }
        m_pStream = stream;
    }
    // Open runs outside the lock so AskToStop can interrupt it. On failure m_pStream goes back to
    // null, and the next run tick reconnects.
    if (stream->Open() == kMjpegOk)
        return 1;
    CloseStream();
    return 0;
}

void CMFThread::CloseStream() {
    MjpegStream* stream;
    {
        std::lock_guard lock(m_streamLock);
        stream = m_pStream;
        m_pStream = nullptr;
    }
    // The stream is destroyed after the lock is left, so AskToStop waits only for the pointer
    // swap.
    if (stream)
        MjpegStream::Destroy(stream);
}

BOOL CMFThread::ResetConnection() {
    CloseStream();
    const int rate = m_nRate;
    if (g_nPlayerMode == 1 || g_nPlayerMode == 2) {
        m_pPlayer->RebuildStreamUrl(rate);
        DebugLog(L"[CMFThread] ResetConnection: %s", m_pPlayer->BuildStreamUrl(rate, false).GetString());
    }
    const BOOL connected = Connect();
    if (!connected)
        m_nInterval = kRetryMs;
    else
        m_nInterval = rate >= 1 ? kTickMs : std::abs(rate) * kTickMs;
    return connected;
}

void CMFThread::AskToStop() {
    std::lock_guard lock(m_streamLock);
    m_bStopping = true;
    if (m_pStream)
        m_pStream->Interrupt();
    CBaseThread::AskToStop();
}

void CMFThread::Destroy() {
    // A receive or connect in progress ends within a slice, so the thread
    // sees its kill event at once and the forced end is never reached.
    AskToStop();
    CBaseThread::Destroy();
    CloseStream();
    if (m_hFrameMem) {
        GlobalFree(m_hFrameMem);
        m_hFrameMem = nullptr;
    }
    if (m_pSpare) {
        Gdiplus::DllExports::GdipDisposeImage(m_pSpare);
        m_pSpare = nullptr;
    }
    // This is cleared only after the thread and the stream are gone, so no connect can publish a
    // stream during teardown.
    m_bStopping = false;
}

void CMFThread::Run() {
    TickSchedule schedule(GetTickCount64());
    for (;;) {
        schedule.Next(GetTickCount64(), m_nInterval);
        DWORD result;
        do
            result = WaitForSingleObject(EKillThread, schedule.WaitMs(GetTickCount64()));
        while (result != WAIT_OBJECT_0 && result != WAIT_TIMEOUT);
        if (result == WAIT_OBJECT_0)
            return;
        Tick();
    }
}

void CMFThread::Tick() {
    // The command is read once, because another thread may change it during the tick, and this
    // copy is the value the exchange below compares.
    int command = m_nCommand;
    switch (command) {
    case kStop:
        if (!m_bFirst && m_pStream)
            CloseStream();
        return;
    case kRun:
        if (!m_pStream)
            ResetConnection();
        else
            m_pPlayer->AdvanceFrame(m_nRate);
        break;
    case kReconnectAndRun:
    case kShowOneAndStop:
        // A command given meanwhile by another thread wins over ours.
        m_nCommand.compare_exchange_strong(command, command == kReconnectAndRun ? kRun : kStop);
        ResetConnection();
        break;
    default:
        return;
    }
    // Draw runs after a failed read too, which shows the last picture again.
    if (DecodeFrame())
        m_pPlayer->Draw();
}
