/*
 * Reports the time fixed by VELTClockSet, or the real clock's seconds while it is 0.
 */
#include <ctime>

#include "clock_internal.h"
#include "velt/bdb.h"

long long VELTClockNow() {
  long long fixed = ClockFixedSeconds();
  return fixed != 0 ? fixed : static_cast<long long>(time(nullptr));
}
