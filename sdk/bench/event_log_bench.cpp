// One event-log append (open, lock, place, sync, tail, unlock) against the
// two floors of appending a record of the same size: a buffered write, and a
// write followed by fsync. Run from a scratch folder: the files are made in
// the current folder. Each takes 100,000 records; EVENT_LOG_BENCH_RECORDS
// sets another number (on a slow disk two syncs a record take long).
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "log_internal.h"
#include "velt/log.h"

namespace {

// 24-byte header, "bench" and a 35-byte text: 64 bytes a record.
const std::string kText(35, 't');
constexpr int kRecordSize = 64;

int Records() {
  const char *named = std::getenv("EVENT_LOG_BENCH_RECORDS");
  int records = named != nullptr ? std::atoi(named) : 0;
  return records > 0 ? records : 100000;
}

void LogAppend(benchmark::State &state) {
  setenv("USERNAME", "bench", 1);
  unlink("bench_event.log");
  gVELTLogMaximum = 1 << 20;  // the ring wraps every 16384 records
  for (auto _ : state) {
    if (VELTLogWriteRecord("bench_event.log", 1, 2, kText.c_str(), nullptr, nullptr, nullptr) != 0)
      state.SkipWithError("append failed");
  }
  unlink("bench_event.log");
}
BENCHMARK(LogAppend)->Iterations(Records());

void BufferedWrite(benchmark::State &state) {
  std::FILE *file = std::fopen("bench_buffered.log", "w");
  char record[kRecordSize] = {};
  for (auto _ : state) benchmark::DoNotOptimize(std::fwrite(record, 1, sizeof record, file));
  std::fclose(file);
  unlink("bench_buffered.log");
}
BENCHMARK(BufferedWrite)->Iterations(Records());

void WriteAndSync(benchmark::State &state) {
  int fd = open("bench_synced.log", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  char record[kRecordSize] = {};
  for (auto _ : state) {
    benchmark::DoNotOptimize(write(fd, record, sizeof record));
    fsync(fd);
  }
  close(fd);
  unlink("bench_synced.log");
}
BENCHMARK(WriteAndSync)->Iterations(Records());

}  // namespace
