/*
 * Fixes the time VELTClockNow reports; 0 restores the real clock.
 */
#include "clock_internal.h"
#include "velt/bdb.h"

void VELTClockSet(long long fixedSeconds) { ClockFixedSeconds() = fixedSeconds; }
