#pragma once
// Test exports of libvlc2.dll: not part of the player's interface, and never
// called by the controls. They let a test script failures, drive the
// player's clock and state, and read back the ordered log of calls.

#include "libvlc2/libvlc.h"

#ifdef __cplusplus
extern "C" {
#endif

// The next `calls` calls of the named function (for example
// "libvlc_media_player_play") fail; -1 makes every later call fail, 0 ends
// the script. The failing call changes nothing.
LIBVLC2_API void libvlc2test_fail(const char* function, int calls);

// The log of calls since the last reset, one line per call such as
// "libvlc_media_player_set_time(player#2, 1500)"; handles are named by kind
// and a number counted from the reset. It holds at most
// LIBVLC2_CALL_LOG_LIMIT bytes: past that its oldest lines are dropped.
// Copies at most size - 1 bytes and a terminator; returns the full length.
#define LIBVLC2_CALL_LOG_LIMIT (64 * 1024)
LIBVLC2_API int libvlc2test_call_log(char* buffer, int size);

// Forgets the scripts and the call log and restarts the handle numbers.
LIBVLC2_API void libvlc2test_reset(void);

// Sets the player's clock, as get_time reads it, and its length; for a
// player that is not fetching a stream.
LIBVLC2_API void libvlc2test_set_clock(libvlc_media_player_t* player, libvlc_time_t time, libvlc_time_t length);
// Sets the state and the picture size the player reports.
LIBVLC2_API void libvlc2test_set_state(libvlc_media_player_t* player, libvlc_state_t state);
LIBVLC2_API void libvlc2test_set_video_size(libvlc_media_player_t* player, int width, int height);
// The next `count` state queries answer states[0], states[1], ... in turn.
LIBVLC2_API void libvlc2test_queue_states(libvlc_media_player_t* player, const int* states, int count);

#ifdef __cplusplus
}

#include <string>

// The whole call log as one text.
inline std::string VlcCallLog() {
    std::string log(libvlc2test_call_log(nullptr, 0) + 1, '\0');
    log.resize(libvlc2test_call_log(log.data(), static_cast<int>(log.size())));
    return log;
}
#endif
