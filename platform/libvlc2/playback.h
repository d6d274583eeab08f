#pragma once
// The playing of one media player: a thread that fetches the event stream,
// decodes each picture and paints it when the player's clock reaches it.
// Every public operation may be called from any thread.

#include "libvlc2/libvlc.h"
#include "picture.h"

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class Playback {
public:
    using LogFunction = std::function<void(const std::string&)>;

    Playback(std::string address, LogFunction log);
    // Stops the thread.
    ~Playback();

    void SetWindow(HWND window);
    // Starts from the beginning unless playing; resumes when paused.
    void Play();
    void Pause();
    void Stop();

    libvlc_state_t State();
    int64_t Time();
    int64_t Length();
    // Clamped to the length; a playing stream jumps there.
    void SetTime(int64_t time);
    void SetRate(float rate);
    void SetSourceRect(RECT source);
    // The shown picture's JPEG bytes; false while none was shown.
    bool ShownPicture(std::string& jpeg);
    int Width();
    int Height();

    // For the test exports.
    void SetClock(int64_t time, int64_t length);
    void SetState(libvlc_state_t state);
    void SetVideoSize(int width, int height);
    void QueueStates(const int* states, int count);

private:
    enum class Wake { kDue, kStop, kSeek };

    void Run(int64_t start);
    // Plays one connection from skipTo on; true when a seek backwards asks
    // for a new connection (skipTo then holds the target).
    bool PlayConnection(int64_t& skipTo);
    // Waits until the clock reaches the time, a seek arrives or the player
    // stops; while waiting, the shown picture is painted again now and then.
    Wake WaitUntil(int64_t time);
    void Show(std::unique_ptr<Picture> picture);
    void PaintShown();
    void Finish(libvlc_state_t state, const std::string& why);
    void JoinThread();

    // With m_mutex held.
    int64_t ClockLocked() const;
    void RebaseClockLocked();

    const std::string m_address;
    const LogFunction m_log;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_stopping = false;
    bool m_fetching = false;  // the thread runs and has not finished
    libvlc_state_t m_state = libvlc_NothingSpecial;
    bool m_paused = false;
    bool m_seekPending = false;
    bool m_showAtOnce = false;  // a seek while paused shows its picture
    int64_t m_seekTarget = 0;
    int64_t m_clockBase = 0;        // milliseconds of the stream at m_clockWallBase
    ULONGLONG m_clockWallBase = 0;  // GetTickCount64 when the clock was last set
    float m_rate = 1.0f;
    int64_t m_length = 0;
    int m_width = 0;
    int m_height = 0;
    RECT m_source = {0, 0, 0, 0};
    HWND m_window = nullptr;
    std::shared_ptr<Picture> m_shown;
    std::deque<int> m_queuedStates;
};
