/*
 * Plays one stream at a time on a worker thread, sharing all state with the control calls under
 * m_mutex and signalling changes through m_wake. Play starts Run, which opens connections through
 * PlayConnection. Each connection reads the header and then the records, and waits in WaitUntil
 * until each picture is due on a clock. That clock is m_clockBase plus the elapsed wall time times
 * m_rate, advancing only while playing. Pause, SetTime, SetRate and Stop change the shared fields
 * and wake the worker, and JoinThread sets m_stopping and joins it. Finish records the final
 * state.
 */
#include "playback.h"

#include "libvlc2/event_stream_format.h"
#include "stream_reader.h"

#include <algorithm>

namespace {

// How often a waiting player paints its picture again, so that a window
// that was repainted meanwhile (by its own WM_PAINT) shows it again.
constexpr int64_t kRepaintMs = 100;

}  // namespace

Playback::Playback(std::string address, LogFunction log) : m_address(std::move(address)), m_log(std::move(log)) {}

// Joining here keeps the worker from touching a destroyed Playback.
Playback::~Playback() {
    JoinThread();
}

void Playback::SetWindow(HWND window) {
    std::lock_guard lock(m_mutex);
    m_window = window;
}

void Playback::Play() {
    {
        std::lock_guard lock(m_mutex);
        // While a stream is being fetched, Play only resumes; rebasing first means the paused span
        // is not counted on the clock.
        if (m_fetching && (m_state == libvlc_Playing || m_state == libvlc_Opening)) {
            RebaseClockLocked();
            m_paused = false;
            m_wake.notify_all();
            return;
        }
    }
    // Any earlier thread, for example one that reached Ended, is joined before a new fetch starts
    // from 0; a time set before this point is overwritten.
    JoinThread();
    std::lock_guard lock(m_mutex);
    m_paused = false;
    m_seekPending = false;
    m_clockBase = 0;
    m_clockWallBase = GetTickCount64();
    if (m_address.empty()) {
        m_state = libvlc_Error;
        m_log("nothing to play: the media has no address");
        return;
    }
    m_state = libvlc_Opening;
    // JoinThread left m_stopping true, so it must be cleared before the new worker starts.
    m_stopping = false;
    m_fetching = true;
    m_thread = std::thread([this] { Run(0); });
}

void Playback::Pause() {
    std::lock_guard lock(m_mutex);
    // Toggling is only allowed while opening or playing. The clock is rebased before the flag
    // flips, so pausing freezes it at its current value and resuming continues from there.
    if (m_state != libvlc_Playing && m_state != libvlc_Opening)
        return;
    RebaseClockLocked();
    m_paused = !m_paused;
    m_wake.notify_all();
}

void Playback::Stop() {
    JoinThread();
    std::lock_guard lock(m_mutex);
    m_state = libvlc_Stopped;
    m_paused = false;
    m_clockBase = 0;
}

// The flag is set and the lock dropped before joining, because the worker needs the mutex to see
// the flag in WaitUntil and to finish Run.
void Playback::JoinThread() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_wake.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
}

libvlc_state_t Playback::State() {
    std::lock_guard lock(m_mutex);
    // Queued test states win, one per query. Paused is never stored in m_state; it is derived from
    // m_paused.
    if (!m_queuedStates.empty()) {
        const int state = m_queuedStates.front();
        m_queuedStates.pop_front();
        return static_cast<libvlc_state_t>(state);
    }
    if (m_paused && (m_state == libvlc_Playing || m_state == libvlc_Opening))
        return libvlc_Paused;
    return m_state;
}

// Example: base 1000 with 500 ms of wall time at rate 2 gives 2000, and with a length of 1800 the
// result is capped at 1800. A length of 0 leaves the time uncapped.
int64_t Playback::ClockLocked() const {
    int64_t time = m_clockBase;
    if (m_state == libvlc_Playing && !m_paused && m_fetching)
        time += static_cast<int64_t>(static_cast<double>(GetTickCount64() - m_clockWallBase) * m_rate);
    return m_length > 0 ? std::min(time, m_length) : time;
}

// Folds the elapsed time into the base so that a new rate or pause applies from now on. After 300
// ms at rate 1 the base becomes 300, and only later time is doubled.
void Playback::RebaseClockLocked() {
    m_clockBase = ClockLocked();
    m_clockWallBase = GetTickCount64();
}

int64_t Playback::Time() {
    std::lock_guard lock(m_mutex);
    return ClockLocked();
}

int64_t Playback::Length() {
    std::lock_guard lock(m_mutex);
    return m_length;
}

void Playback::SetTime(int64_t time) {
    std::lock_guard lock(m_mutex);
    // With a length of 10000, -5 becomes 0 and 12000 becomes 10000; while the length is 0 only the
    // lower bound applies.
    time = std::max<int64_t>(time, 0);
    if (m_length > 0)
        time = std::min(time, m_length);
    m_clockBase = time;
    m_clockWallBase = GetTickCount64();
    if (m_fetching) {
        m_seekPending = true;
        m_seekTarget = time;
        // When paused, m_showAtOnce makes WaitUntil report the picture at the new position as due
        // without resuming.
        m_showAtOnce = m_paused;
        m_wake.notify_all();
    }
}

void Playback::SetRate(float rate) {
    std::lock_guard lock(m_mutex);
    RebaseClockLocked();
    m_rate = rate;
    m_wake.notify_all();
}

void Playback::SetSourceRect(RECT source) {
    {
        std::lock_guard lock(m_mutex);
        m_source = source;
    }
    // Repaints at once so the new rectangle shows even while paused.
    PaintShown();
}

bool Playback::ShownPicture(std::string& jpeg) {
    std::lock_guard lock(m_mutex);
    if (!m_shown)
        return false;
    jpeg = m_shown->jpeg();
    return true;
}

int Playback::Width() {
    std::lock_guard lock(m_mutex);
    return m_width;
}

int Playback::Height() {
    std::lock_guard lock(m_mutex);
    return m_height;
}

void Playback::SetClock(int64_t time, int64_t length) {
    std::lock_guard lock(m_mutex);
    m_length = length;
    m_clockBase = time;
    m_clockWallBase = GetTickCount64();
}

// Clears the pause so that State reports exactly the state set.
void Playback::SetState(libvlc_state_t state) {
    std::lock_guard lock(m_mutex);
    m_state = state;
    m_paused = false;
}

void Playback::SetVideoSize(int width, int height) {
    std::lock_guard lock(m_mutex);
    m_width = width;
    m_height = height;
}

void Playback::QueueStates(const int* states, int count) {
    std::lock_guard lock(m_mutex);
    // Replaces any queue left from an earlier call.
    m_queuedStates.assign(states, states + count);
}

void Playback::Run(int64_t start) {
    int64_t skipTo = start;
    // Each true result is a backward seek and opens a fresh connection from the start of the
    // stream.
    while (PlayConnection(skipTo)) {
    }
    std::lock_guard lock(m_mutex);
    // The clock is rebased before m_fetching is cleared, because it stops advancing afterwards and
    // must keep the time reached.
    RebaseClockLocked();
    m_fetching = false;
}

bool Playback::PlayConnection(int64_t& skipTo) {
    StreamReader reader;
    std::string why;
    if (!reader.Open(m_address, why)) {
        Finish(libvlc_Error, why);
        return false;
    }
    unsigned char headerBytes[event_stream::kHeaderBytes];
    event_stream::Header header;
    if (!reader.Read(headerBytes, sizeof headerBytes) || !event_stream::ParseHeader(headerBytes, header)) {
        Finish(libvlc_Error, "not an event stream");
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_length = header.lengthMs;
        // Only the first connection turns Opening into Playing and starts the wall clock; a
        // reconnection after a seek keeps the clock that SetTime set.
        if (m_state == libvlc_Opening) {
            m_state = libvlc_Playing;
            m_clockWallBase = GetTickCount64();
        }
    }
    m_log("playing a stream of " + std::to_string(header.lengthMs) + " ms at " +
          std::to_string(header.framesPerSecond) + " pictures a second");

    for (int64_t number = 0;; ++number) {
        unsigned char sizeBytes[4];
        if (!reader.Read(sizeBytes, sizeof sizeBytes)) {
            Finish(libvlc_Error, "the stream ended without its end record");
            return false;
        }
        const uint32_t size = event_stream::ReadLittleEndian32(sizeBytes);
        const bool end = size == 0;
        // The size is checked before any memory is reserved for the picture; the end record has
        // size 0 and reads no bytes.
        if (size > event_stream::kMaxPictureBytes) {
            Finish(libvlc_Error, "a picture is too large");
            return false;
        }
        std::string jpeg(size, '\0');
        if (!end && !reader.Read(jpeg.data(), size)) {
            Finish(libvlc_Error, "the stream ended inside a picture");
            return false;
        }
        // The end record is due at the stream's length; picture n at its own
        // time, and it is skipped when the next picture already covers the
        // position sought.
        const int64_t due =
            end ? int64_t{header.lengthMs} : event_stream::PictureTimeMs(number, header.framesPerSecond);
        const int64_t next = event_stream::PictureTimeMs(number + 1, header.framesPerSecond);
        for (;;) {
            // Skipped pictures are still read from the stream. If pictures fall due at 0, 40, 80,
            // then seeking to 100 skips those at 0 and 40, because their successors at 40 and 80
            // are not after 100. The one at 80 is then due at once, and the end record is never
            // skipped.
            if (!end && next <= skipTo)
                break;
            const Wake wake = WaitUntil(due);
            if (wake == Wake::kStop)
                return false;
            if (wake == Wake::kDue) {
                if (end) {
                    Finish(libvlc_Ended, "end of the stream");
                    return false;
                }
                auto picture = Picture::Decode(std::move(jpeg));
                if (!picture) {
                    Finish(libvlc_Error, "a picture cannot be decoded");
                    return false;
                }
                Show(std::move(picture));
                break;
            }
            {
                std::lock_guard lock(m_mutex);
                skipTo = m_seekTarget;
                m_seekPending = false;
            }
            // If the current picture is due at 2000, a seek to 500 reconnects, while a seek to
            // 3000 loops back and skips forward on this connection.
            if (skipTo < due)
                return true;  // backwards: from the start of a new request
        }
    }
}

// Checks come in order: stop, seek, show at once, then due. Stream time left is turned into wall
// time by dividing by the rate and clamped to 1 to 100 ms. For example, 250 ms at rate 2 gives
// 125, which is clamped to 100. Only a full 100 ms timeout repaints, which includes every wait
// while paused, and the lock is dropped while painting because PaintShown takes it.
Playback::Wake Playback::WaitUntil(int64_t time) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_stopping)
            return Wake::kStop;
        if (m_seekPending)
            return Wake::kSeek;
        if (m_showAtOnce) {
            m_showAtOnce = false;
            return Wake::kDue;
        }
        const int64_t now = ClockLocked();
        if (!m_paused && now >= time)
            return Wake::kDue;
        int64_t wait = kRepaintMs;
        if (!m_paused && m_rate > 0)
            wait = std::clamp<int64_t>(static_cast<int64_t>(static_cast<double>(time - now) / m_rate), 1, kRepaintMs);
        if (m_wake.wait_for(lock, std::chrono::milliseconds(wait)) == std::cv_status::timeout && wait == kRepaintMs) {
            lock.unlock();
            PaintShown();
            lock.lock();
        }
    }
}

void Playback::Show(std::unique_ptr<Picture> picture) {
    {
        std::lock_guard lock(m_mutex);
        m_width = picture->width();
        m_height = picture->height();
        // The shown picture is shared, so a paint already under way keeps the old picture alive
        // while it is replaced.
        m_shown = std::move(picture);
    }
    PaintShown();
}

void Playback::PaintShown() {
    std::shared_ptr<Picture> picture;
    HWND window;
    RECT source;
    {
        std::lock_guard lock(m_mutex);
        // Copies what it needs under the lock and paints outside it; nothing is painted until both
        // a picture and a window exist.
        picture = m_shown;
        window = m_window;
        source = m_source;
    }
    if (picture && window)
        picture->Paint(window, source);
}

void Playback::Finish(libvlc_state_t state, const std::string& why) {
    {
        std::lock_guard lock(m_mutex);
        RebaseClockLocked();
        // Ending puts the clock at the stream's length, while an error freezes it where it was;
        // the line is logged after the lock is released.
        if (state == libvlc_Ended)
            m_clockBase = m_length;
        m_state = state;
        m_paused = false;
    }
    m_log(why);
}
