// The fixed time set by VELTClockSet (0: the real clock), process-wide like
// the rest of the library's state.
#pragma once

inline long long &ClockFixedSeconds() {
  static long long fixed = 0;
  return fixed;
}
