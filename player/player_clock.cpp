/*
 * Sends the player's sleeps and time readings through two replaceable function pointers. Tests can
 * install a recording clock and later restore whatever was there before.
 */
#include "player/player_clock.h"

#include <mmsystem.h>

#include <atomic>

namespace {

void SystemSleep(DWORD milliseconds) {
    Sleep(milliseconds);
}

DWORD SystemTime() {
    return timeGetTime();
}

std::atomic<void (*)(DWORD)> g_sleep = SystemSleep;
std::atomic<DWORD (*)()> g_time = SystemTime;

}  // namespace

void PlayerSleep(DWORD milliseconds) {
    g_sleep.load()(milliseconds);
}

DWORD PlayerTime() {
    return g_time.load()();
}

PlayerClock SetPlayerClock(PlayerClock clock) {
    const PlayerClock previous{g_sleep.load(), g_time.load()};
    // A null member falls back to the system function, so passing an empty PlayerClock restores
    // Sleep and timeGetTime.
    g_sleep = clock.sleep ? clock.sleep : SystemSleep;
    g_time = clock.time ? clock.time : SystemTime;
    return previous;
}
