#pragma once
// What the Windows timing programs measure with: the CPU time of the whole
// process, and the median of repeated measures.

#include <windows.h>

#include <algorithm>
#include <vector>

// CPU time of the whole process (all threads), in milliseconds.
inline double ProcessCpuMs() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  const auto ms = [](const FILETIME &time) {
    return static_cast<double>(ULARGE_INTEGER{{time.dwLowDateTime, time.dwHighDateTime}}.QuadPart) / 10000.0;
  };
  return ms(kernel) + ms(user);
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
