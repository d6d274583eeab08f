/*
 * Implements the motion-JPEG player on top of a CMFThread. The operations set the frame counter,
 * the player state and the thread's command under m_lock. The thread reads pictures, exchanges
 * them into m_pImage and calls Draw. A record change ends the old thread first, resets through
 * Close and starts a new thread from the record's start frame. SetRate holds no lock while the
 * appliance answers, and it drops the answer when m_nRecordsTaken shows the record changed
 * meanwhile.
 */
#include "mjpeg/mjpeg_player.h"

#include "mjpeg/mf_thread.h"
#include "player/snapshot_dialog.h"

#include <objidl.h>  // before GDI+, which needs it under WIN32_LEAN_AND_MEAN
#include <gdiplus.h>

using namespace Gdiplus::DllExports;

namespace {

// A frameCount equal to this keeps Draw from stopping playback at the counter's end.
constexpr unsigned int kEndless = 0xFFFFFFFFu;

}  // namespace

CMjpegPlayer::CMjpegPlayer() = default;

// The thread ends first, because it exchanges pictures into m_pImage until it stops.
CMjpegPlayer::~CMjpegPlayer() {
    EndThread();
    ReplacePicture(nullptr);
}

BOOL CMjpegPlayer::Init(HWND owner, RECT rect, const wchar_t*, CEventInfo* info) {
    if (!owner)
        return 0;
    // The owner is kept even when the record is missing and 0 is answered.
    m_hOwner = owner;
    if (!info)
        return 0;
    TakeRecord(info);
    // Close ends any earlier thread and resets the counter, state and source size; the record just
    // taken stays.
    Close();
    {
        std::lock_guard lock(m_lock);
        m_rcDest = rect;
    }
    return StartThread();
}

BOOL CMjpegPlayer::SetSource(CEventInfo* info) {
    if (!info)
        return 0;
    // The old thread is ended before the record changes, so the view may
    // free the old record as soon as this returns.
    EndThread();
    TakeRecord(info);
    Close();
    return StartThread();
}

void CMjpegPlayer::TakeRecord(CEventInfo* info) {
    std::lock_guard lock(m_lock);
    m_pEventInfo = info;
    // SetRate compares this count before and after its request to detect a record change.
    ++m_nRecordsTaken;
}

BOOL CMjpegPlayer::StartThread() {
    // m_pEventInfo must be set here: both callers take a non-null record first.
    m_nFrame = m_pEventInfo->startFrame;
    auto* thread = new CMFThread(this);
    {
        std::lock_guard lock(m_lock);
        // The thread is published before Start, so AskToStop from another thread can interrupt the
        // first connect.
        m_pThread = thread;
    }
    const BOOL connected = thread->Start();
    // Start has already destroyed a thread it could not create; deleting it here also clears
    // m_pThread.
    if (!thread->m_hThread) {
        EndThread();
        return 0;
    }
    if (!connected)
        return 0;  // the thread stays and keeps trying once the player runs
    m_nState = kStopped;
    return 1;
}

void CMjpegPlayer::AskToStop() {
    std::lock_guard lock(m_lock);
    if (m_pThread)
        m_pThread->AskToStop();
}

void CMjpegPlayer::EndThread() {
    CMFThread* thread;
    {
        std::lock_guard lock(m_lock);
        thread = m_pThread;
        // The pointer is taken under the lock, but the delete waits for the thread outside it.
        // That thread may be inside Draw, which needs m_lock.
        m_pThread = nullptr;
    }
    delete thread;  // stops the thread and closes its stream
}

BOOL CMjpegPlayer::Close() {
    EndThread();
    // The picture is freed after the thread ends, so no new one can arrive after the reset.
    ReplacePicture(nullptr);
    std::lock_guard lock(m_lock);
    m_nFrame = 0;
    m_nState = kNew;
    // A zero size makes the next Draw take the size and a full crop from its picture.
    m_nSourceWidth = 0;
    m_nSourceHeight = 0;
    return 1;
}

BOOL CMjpegPlayer::Command(int command, int state) {
    std::lock_guard lock(m_lock);
    if (!m_pThread)
        return 0;
    // The command and the state change in one locked step, so no other operation sees one without
    // the other.
    m_pThread->m_nCommand = command;
    m_nState = state;
    return 1;
}

BOOL CMjpegPlayer::Play() {
    return Command(CMFThread::kRun, kPlaying);
}

BOOL CMjpegPlayer::Stop() {
    return Command(CMFThread::kStop, kStopped);
}

BOOL CMjpegPlayer::Pause() {
    std::lock_guard lock(m_lock);
    if (!m_pThread)
        return 0;
    // Only the playing and paused states toggle; other states answer 1 and change nothing. Command
    // takes the recursive lock again.
    if (m_nState == kPlaying)
        Command(CMFThread::kStop, kPaused);
    else if (m_nState == kPaused)
        Command(CMFThread::kRun, kPlaying);
    return 1;
}

BOOL CMjpegPlayer::StepBackward() {
    std::lock_guard lock(m_lock);
    // A counter of 0 refuses, so the unsigned counter cannot wrap.
    if (m_nState != kPaused || !m_pThread || m_nFrame == 0)
        return 0;
    --m_nFrame;
    m_pThread->m_nCommand = CMFThread::kShowOneAndStop;
    return 1;
}

BOOL CMjpegPlayer::StepForward() {
    std::lock_guard lock(m_lock);
    // Example with frameCount 100: frame 98 steps to 99 and answers 1, while frame 99 steps to
    // 100, still sets the command, then calls the base Stop and answers 0.
    if (m_nState != kPaused || !m_pThread || m_nFrame >= m_pEventInfo->frameCount)
        return 0;
    ++m_nFrame;
    m_pThread->m_nCommand = CMFThread::kShowOneAndStop;
    if (m_nFrame < m_pEventInfo->frameCount)
        return 1;
    CMediaPlayer::Stop();
    return 0;
}

BOOL CMjpegPlayer::Seek(unsigned int frame) {
    std::lock_guard lock(m_lock);
    if (!m_pThread)
        return 0;
    // The counter moves even when the seek is out of range; that case answers 0 and leaves the
    // thread's command as it was.
    m_nFrame = frame;
    if (frame < m_pEventInfo->frameCount)
        return Command(CMFThread::kReconnectAndRun, kPlaying);
    m_nState = kStopped;
    return 0;
}

int CMjpegPlayer::GetPosition(int kind) {
    // Kind 0 is the record's frame count, kind 1 the current counter, and anything else 0.
    if (kind == 0)
        return m_pEventInfo ? static_cast<int>(m_pEventInfo->frameCount) : 0;
    if (kind == 1)
        return static_cast<int>(m_nFrame.load());
    return 0;
}

BOOL CMjpegPlayer::Draw() {
    std::lock_guard lock(m_lock);
    if (!m_pImage || !m_bShow || m_nState == kStopped)
        return 0;
    // The size and the crop come from the first picture drawn after a reset.
    if (m_nSourceWidth == 0 || m_nSourceHeight == 0) {
        UINT width = 0;
        UINT height = 0;
        GdipGetImageHeight(m_pImage, &height);
        GdipGetImageWidth(m_pImage, &width);
        m_nSourceHeight = static_cast<int>(height);
        m_nSourceWidth = static_cast<int>(width);
        m_rcCrop = RECT{0, 0, m_nSourceWidth, m_nSourceHeight};
    }
    // Without an owner GetDC would give the whole screen.
    if (HDC dc = m_hOwner ? GetDC(m_hOwner) : nullptr) {
        Gdiplus::GpGraphics* graphics = nullptr;
        if (GdipCreateFromHDC(dc, &graphics) == Gdiplus::Ok) {
            GdipDrawImageRectRectI(graphics, m_pImage, m_rcDest.left, m_rcDest.top, m_rcDest.right - m_rcDest.left,
                                   m_rcDest.bottom - m_rcDest.top, m_rcCrop.left, m_rcCrop.top,
                                   m_rcCrop.right - m_rcCrop.left, m_rcCrop.bottom - m_rcCrop.top, Gdiplus::UnitPixel,
                                   nullptr, nullptr, nullptr);
            GdipDeleteGraphics(graphics);
        }
        ReleaseDC(m_hOwner, dc);
    }
    // Stop sets the kStopped state under the held recursive lock, so later Draw calls answer 0.
    if (m_pEventInfo && m_pEventInfo->frameCount != kEndless && m_nFrame >= m_pEventInfo->frameCount)
        Stop();
    return 1;
}

void CMjpegPlayer::ReplacePicture(Gdiplus::GpImage* picture) {
    if (Gdiplus::GpImage* old = ExchangePicture(picture))
        GdipDisposeImage(old);
}

Gdiplus::GpImage* CMjpegPlayer::ExchangePicture(Gdiplus::GpImage* picture) {
    std::lock_guard lock(m_lock);
    // The swap happens under the lock, so Draw never uses a picture that is about to be handed
    // back.
    Gdiplus::GpImage* old = m_pImage;
    m_pImage = picture;
    return old;
}

BOOL CMjpegPlayer::Snapshot() {
    {
        std::lock_guard lock(m_lock);
        // The early check avoids showing the dialog when there is nothing to save.
        if (!m_pImage)
            return 0;
    }
    wchar_t path[1024] = {};
    if (!SaveSnapshotDialog(path, m_hOwner))
        return 0;
    CLSID encoder;
    if (GetJpegEncoderClsid(&encoder) < 0)
        return 0;
    // The lock is taken again because the fetch thread may have replaced the picture while the
    // dialog was open; the current one is saved.
    std::lock_guard lock(m_lock);
    return m_pImage && GdipSaveImageToFile(m_pImage, path, &encoder, nullptr) == Gdiplus::Ok;
}

BOOL CMjpegPlayer::SetRect(int left, int top, int right, int bottom) {
    std::lock_guard lock(m_lock);
    m_rcDest = RECT{left, top, right, bottom};
    return 1;
}

BOOL CMjpegPlayer::Show(BOOL show) {
    m_bShow = show != 0;
    return 1;
}

BOOL CMjpegPlayer::SetVolume(int) {
    return 0;
}

BOOL CMjpegPlayer::SetMute(BOOL) {
    return 0;
}

BOOL CMjpegPlayer::SetRate(int rate) {
    // The appliance may take up to the request's time limit to answer, so
    // nothing is held meanwhile: the request goes out with a copy of what
    // it reads (the fetch thread rewrites the record's url), and the rate is
    // taken only if the player still plays that record.
    CEventInfo asked;
    unsigned int record;
    std::chrono::milliseconds limit;
    {
        std::lock_guard lock(m_lock);
        if (!m_pEventInfo)
            return 0;
        // Only the fields RequestRate reads are copied, so the fetch thread can keep rewriting the
        // record's url.
        asked.ip = m_pEventInfo->ip;
        asked.port = m_pEventInfo->port;
        asked.timeStamp = m_pEventInfo->timeStamp;
        asked.cookie = m_pEventInfo->cookie;
        asked.isCrossSite = m_pEventInfo->isCrossSite;
        record = m_nRecordsTaken;
        limit = m_rateRequestLimit;
    }
    if (!RequestRate(asked, rate, limit))
        return 0;
    std::lock_guard lock(m_lock);
    // A record taken during the request makes the answer stale; it is counted and dropped.
    if (record != m_nRecordsTaken) {
        ++m_nStaleRatesDropped;
        return 0;
    }
    CMediaPlayer::SetRate(rate);
    if (m_pThread)
        m_pThread->m_nRate = m_nRate;
    return 1;
}

BOOL CMjpegPlayer::SetZoom(int level) {
    BOOL result;
    {
        std::lock_guard lock(m_lock);
        // The base class runs under the lock because Draw reads the crop under it.
        result = CMediaPlayer::SetZoom(level);
    }
    // Invalidation runs after the lock is released; InvalidateDest takes it again only to copy the
    // destination.
    InvalidateDest();
    return result;
}

BOOL CMjpegPlayer::Pan(int dx, int dy) {
    BOOL result;
    {
        std::lock_guard lock(m_lock);
        result = CMediaPlayer::Pan(dx, dy);
    }
    InvalidateDest();
    return result;
}

void CMjpegPlayer::InvalidateDest() {
    RECT dest;
    {
        std::lock_guard lock(m_lock);
        dest = m_rcDest;
    }
    if (m_hOwner)
        InvalidateRect(m_hOwner, &dest, FALSE);
}
