// One event-log append (open, lock, place, sync, tail, unlock) against its
// floor, the same work done directly: the same file opened, locked, checked
// and given its mode, the ring's head and tail read, the oldest record
// dropped (head stored and synced) once the ring is full, the record written
// at the tail and synced before the tail is stored. Beside it, what a user
// might pick instead: a buffered write of a record of the same size, and a
// write followed by fsync. Run from a scratch folder: the files are made in
// the current folder. Each takes 100,000 records; EVENT_LOG_BENCH_RECORDS
// sets another number (on a slow disk two syncs a record take long).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

uint32_t U32At(const uint8_t *bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void StoreU32(int fd, uint32_t value, off_t offset) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  benchmark::DoNotOptimize(pwrite(fd, bytes, sizeof bytes, offset));
}

void SameWorkAppend(benchmark::State &state) {
  const char *path = "bench_floor.log";
  unlink(path);
  constexpr uint32_t kMaximum = 1 << 20, kStart = VELT_LOG_HEADER_SIZE;
  uint8_t record[kRecordSize] = {kRecordSize};
  for (auto _ : state) {
    int fd = open(path, O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat opened {
    }, named{};
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &opened) != 0 || stat(path, &named) != 0) {
      state.SkipWithError("open failed");
      break;
    }
    uint8_t header[16] = {};
    if (pread(fd, header, sizeof header, 0) != sizeof header || memcmp(header, "VELT", 4) != 0) {
      memcpy(header, "VELT", 4);
      header[8] = header[12] = kStart;
      benchmark::DoNotOptimize(pwrite(fd, header, sizeof header, 0));
    }
    uint32_t head = U32At(header + 8), tail = U32At(header + 12);
    for (bool wrapped = tail < head;;) {
      if (!wrapped) {
        if (kMaximum - tail - 2 >= kRecordSize) break;
        const uint8_t mark[2] = {};
        benchmark::DoNotOptimize(pwrite(fd, mark, sizeof mark, tail));
        tail = kStart;
        wrapped = true;
        continue;
      }
      if (head - tail > kRecordSize) break;
      uint8_t length[2] = {};
      benchmark::DoNotOptimize(pread(fd, length, sizeof length, head));
      uint32_t dropped = length[0] | length[1] << 8;
      head = dropped == 0 ? kStart : head + dropped;
      wrapped = dropped != 0;
      StoreU32(fd, head, 8);
      fsync(fd);
    }
    benchmark::DoNotOptimize(pwrite(fd, record, sizeof record, tail));
    fsync(fd);
    StoreU32(fd, tail + kRecordSize, 12);
    flock(fd, LOCK_UN);
    close(fd);
    chmod(path, 0600);
  }
  unlink(path);
}
BENCHMARK(SameWorkAppend)->Iterations(Records());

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
