// One 16 MiB partition updated as the updater does it (saved with a copy,
// unlocked, erased, written and read back through its own copy and verify
// steps), without and with the read-back of the saved copy and its CRC-32
// that the backup's manifest needs, against the floor of the same copies
// and comparisons between plain files. And the same partition put back
// from its saved copy as a restore does it (unlocked, erased, written,
// read back), without and with the check before the erase of the copy
// against the length and CRC-32 its manifest records, against the floor of
// the checked restore between plain files. The simulator only runs inside
// a test root, so the benchmarks run in one; their report is printed after.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "backup_record.h"
#include "checksum.h"
#include "fis_flash.h"
#include "fis_flash_internal.h"
#include "flash_test_support.h"
#include "saved_copy.h"
#include "updater_state.h"
#include "velt/mtd.h"

namespace {

constexpr uint32_t kPartitionBytes = 16u << 20;
constexpr int kWriteChunk = 16384;
constexpr int kVerifyChunk = 8192;
constexpr const char *kDevice = "/dev/mtd1";
constexpr const char *kImage = "/image";
constexpr const char *kSaved = "/saved";
constexpr const char *kPlainPartition = "/plain-partition";
// The saved copy a restore reads, and its partition's name, in the work
// folder "/b@ckup" (the patch folder is the root).
constexpr const char *kPartitionName = "zImage";

// The erase of a plain file: all of it back to 0xFF.
bool ErasePlain(const char *path) {
  int fd = open(path, O_WRONLY);
  std::vector<char> erased(kWriteChunk, '\xFF');
  bool ok = fd >= 0;
  for (uint32_t at = 0; ok && at < kPartitionBytes; at += kWriteChunk)
    ok = write(fd, erased.data(), erased.size()) == static_cast<ssize_t>(erased.size());
  if (fd >= 0) close(fd);
  return ok;
}

bool Update(const char *partition, bool simulated, bool readBackSavedCopy) {
  bool ok = UPDTCopyFile(partition, kSaved, kPartitionBytes, kWriteChunk) == 0;
  if (ok && readBackSavedCopy) {
    int64_t length = 0;
    uint32_t checksum = 0;
    ok = UPDTCompareSavedCopy("bench", kSaved, partition, &length, &checksum) == 0;
  }
  if (simulated)
    ok = ok && VELTMTDUnlockPartition(partition) == 0 && VELTMTDErasePartition(partition) == 0;
  else
    ok = ok && ErasePlain(partition);
  return ok && UPDTCopyFile(kImage, partition, kPartitionBytes, kWriteChunk) == 0 &&
         UPDTVerifyFile(kImage, partition, kPartitionBytes, kVerifyChunk) == 0;
}

void Run(benchmark::State &state, const char *partition, bool simulated, bool readBack) {
  for (auto _ : state)
    if (!Update(partition, simulated, readBack)) state.SkipWithError("update failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPartitionBytes);
}

void BM_UpdateAsLanded(benchmark::State &state) { Run(state, kDevice, true, false); }
BENCHMARK(BM_UpdateAsLanded)->Unit(benchmark::kMillisecond);

void BM_UpdateWithSavedCopyReadBack(benchmark::State &state) { Run(state, kDevice, true, true); }
BENCHMARK(BM_UpdateWithSavedCopyReadBack)->Unit(benchmark::kMillisecond);

void BM_PlainFileFloor(benchmark::State &state) { Run(state, kPlainPartition, false, false); }
BENCHMARK(BM_PlainFileFloor)->Unit(benchmark::kMillisecond);

bool Restore(const char *partition, bool simulated, bool checkFirst) {
  std::string copy = UPDTSavedCopyPath(kPartitionName);
  if (checkFirst && UPDTBackupVouchesFor({kPartitionName}) != 1) return false;
  bool ok = simulated ? VELTMTDUnlockPartition(partition) == 0 && VELTMTDErasePartition(partition) == 0
                      : ErasePlain(partition);
  return ok && UPDTCopyFile(copy.c_str(), partition, kPartitionBytes, kWriteChunk) == 0 &&
         UPDTCompareSavedCopy("bench", copy, partition, nullptr, nullptr) == 0;
}

void RunRestore(benchmark::State &state, const char *partition, bool simulated, bool checkFirst) {
  for (auto _ : state)
    if (!Restore(partition, simulated, checkFirst)) state.SkipWithError("restore failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPartitionBytes);
}

void BM_RestoreWithoutCheck(benchmark::State &state) { RunRestore(state, kDevice, true, false); }
BENCHMARK(BM_RestoreWithoutCheck)->Unit(benchmark::kMillisecond);

void BM_RestoreCheckedBeforeErase(benchmark::State &state) { RunRestore(state, kDevice, true, true); }
BENCHMARK(BM_RestoreCheckedBeforeErase)->Unit(benchmark::kMillisecond);

void BM_RestorePlainFileFloor(benchmark::State &state) { RunRestore(state, kPlainPartition, false, true); }
BENCHMARK(BM_RestorePlainFileFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  approot::ApplianceRoot root;
  flashsim::Chip chip = flashtest::InstallFlashSimulator(root, {0, kPartitionBytes, 0x10000});
  chip.setWindow(1, {0, kPartitionBytes});
  std::vector<uint8_t> image = flashtest::Pattern(kPartitionBytes, 3);
  root.writeFile(kImage, std::string(image.begin(), image.end()));
  root.writeFile(kPlainPartition, std::string(kPartitionBytes, '\0'));
  root.writeFile(kSaved, "");
  char record[64];
  std::snprintf(record, sizeof record, "%u %08" PRIx32 " %s\n", kPartitionBytes,
                UPDTCrc32(0, image.data(), image.size()), kPartitionName);
  root.writeFile(std::string("/b@ckup/mtd_") + kPartitionName, std::string(image.begin(), image.end()));
  root.writeFile("/b@ckup/manifest", record);
  return flashtest::RunPrintingOutput(root, [&] {
    gszPatchDir[0] = '\0';
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
  });
}
