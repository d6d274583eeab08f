#pragma once
// What the Windows timing programs measure with: the CPU time of the whole
// process, the CPU time of work done on several threads at once, and the
// median of repeated measures.

#include <windows.h>

#include <algorithm>
#include <thread>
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

// CPU time of the whole process, in milliseconds, while `count` threads run
// work(0) to work(count - 1) at once.
template <typename Work>
double ProcessCpuMsOnThreads(int count, Work work) {
  const double start = ProcessCpuMs();
  std::vector<std::thread> threads;
  for (int index = 0; index < count; ++index) threads.emplace_back(work, index);
  for (std::thread &thread : threads) thread.join();
  return ProcessCpuMs() - start;
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
