#pragma once
// The players' fixed waits and time readings go through here, so that tests
// can answer them without waiting the real time.

#include <windows.h>

// Sleep and timeGetTime by default.
void PlayerSleep(DWORD milliseconds);
DWORD PlayerTime();

struct PlayerClock {
    void (*sleep)(DWORD milliseconds);
    DWORD (*time)();
};
// Replaces both; a null member restores the system's. Returns the previous.
PlayerClock SetPlayerClock(PlayerClock clock);
