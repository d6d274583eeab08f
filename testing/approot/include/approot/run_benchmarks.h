// The main step of the benchmark programs that measure inside an appliance
// root: the program's Google Benchmarks run in the root's processes, files
// and network, and their output is passed on.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>

#include "approot/appliance_root.h"

namespace approot {

inline RunResult RunBenchmarks(ApplianceRoot &root, int &argc, char **argv, const RunOptions &options) {
  RunResult result = root.runBody(
      [&] {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
      },
      options);
  std::fputs(result.standardOutput.c_str(), stdout);
  std::fputs(result.standardError.c_str(), stderr);
  return result;
}

}  // namespace approot
