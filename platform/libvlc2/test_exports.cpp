// The test exports (libvlc2/libvlc_test.h).
#include "call_record.h"
#include "handles.h"
#include "libvlc2/libvlc_test.h"

#include <algorithm>
#include <cstring>

extern "C" {

// A null name is ignored. As the tests use it, the count 2 fails the next two calls of the
// function, -1 fails every call and 0 ends the failures.
void libvlc2test_fail(const char* function, int calls) {
    if (function)
        ScriptFailure(function, calls);
}

// The full log length is returned even when the buffer is shorter, so a caller can learn the size
// it needs. With a 10-byte log and size 4, three bytes and a NUL are written and 10 is returned. A
// null buffer or a size of 0 or less only reports the length.
int libvlc2test_call_log(char* buffer, int size) {
    const std::string log = CallLogText();
    if (buffer && size > 0) {
        const size_t copied = std::min(log.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, log.data(), copied);
        buffer[copied] = '\0';
    }
    return static_cast<int>(log.size());
}

void libvlc2test_reset(void) {
    ResetCallRecord();
}

void libvlc2test_set_clock(libvlc_media_player_t* player, libvlc_time_t time, libvlc_time_t length) {
    if (player)
        player->playback->SetClock(time, length);
}

void libvlc2test_set_state(libvlc_media_player_t* player, libvlc_state_t state) {
    if (player)
        player->playback->SetState(state);
}

void libvlc2test_set_video_size(libvlc_media_player_t* player, int width, int height) {
    if (player)
        player->playback->SetVideoSize(width, height);
}

// Null players, null arrays and counts of 0 or less are dropped without an error.
void libvlc2test_queue_states(libvlc_media_player_t* player, const int* states, int count) {
    if (player && states && count > 0)
        player->playback->QueueStates(states, count);
}

}  // extern "C"
