// A kind-4 match walk (open, lock, map, visit every record, unmap) over a
// 10,000-record block list, for an address that is not listed (the whole
// list is walked), against the two in-memory floors: a linear scan of the
// records and an std::unordered_set lookup. Run from a scratch folder: the
// list is made in the current folder.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "velt/autoblock.h"

namespace {

constexpr int kRecords = 10000;
constexpr const char *kList = "bench_autoblock.list";
constexpr uint32_t kAbsent = 0xFFFFFF0A;  // 10.255.255.255, never listed

std::vector<AutoBlockRecord> Records() {
  std::vector<AutoBlockRecord> records;
  for (uint32_t i = 1; i <= kRecords; ++i) records.push_back({1'700'000'000u + i, 0x0A000000u | i});
  return records;
}

void MatchWalk(benchmark::State &state) {
  std::vector<AutoBlockRecord> records = Records();
  std::FILE *file = std::fopen(kList, "w");
  std::fwrite(records.data(), sizeof(AutoBlockRecord), records.size(), file);
  std::fclose(file);
  AutoBlockMmapCtx ctx{PROT_READ, MAP_SHARED, AUTOBLOCK_KIND_MATCH_IP, LOCK_SH, O_RDONLY, kRecords * 8, 0, 0, 0,
                       kList,     nullptr};
  uint32_t address = kAbsent;
  for (auto _ : state)
    if (AutoBlockIMmapProcess(&ctx, -1, &address) != 0) state.SkipWithError("walk failed");
  unlink(kList);
}
BENCHMARK(MatchWalk);

void LinearScan(benchmark::State &state) {
  std::vector<AutoBlockRecord> records = Records();
  for (auto _ : state) {
    bool found = false;
    for (const AutoBlockRecord &record : records) found = found || record.address == kAbsent;
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(LinearScan);

void HashLookup(benchmark::State &state) {
  std::unordered_set<uint32_t> addresses;
  for (const AutoBlockRecord &record : Records()) addresses.insert(record.address);
  for (auto _ : state) benchmark::DoNotOptimize(addresses.count(kAbsent));
}
BENCHMARK(HashLookup);

}  // namespace
