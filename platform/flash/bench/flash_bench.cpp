// Flashing a 16 MiB chip image through the simulator (backup, unlock,
// erase, write, read-back) against the floor of copying and comparing the
// same bytes with plain file I/O. The simulator only runs inside a test
// root, so the benchmarks run in one; their report is printed afterwards.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "flash/flash_io.h"
#include "flash_test_support.h"

namespace {

constexpr uint32_t kChipBytes = 16u << 20;
constexpr size_t kWriteChunk = 16384;
constexpr size_t kVerifyChunk = 8192;
constexpr const char *kImage = "/image";
constexpr const char *kSaved = "/saved";
constexpr const char *kPlainChip = "/plain-chip";

void Check(bool ok, benchmark::State &state, const char *what) {
  if (!ok) state.SkipWithError(what);
}

// Copies from one descriptor to another in chunks until the end.
bool Copy(int from, int to, size_t chunk) {
  std::vector<char> buffer(chunk);
  for (;;) {
    ssize_t got = FlashRead(from, buffer.data(), chunk);
    if (got < 0) return false;
    if (got == 0) return true;
    if (FlashWrite(to, buffer.data(), static_cast<size_t>(got)) != got) return false;
  }
}

bool Same(int first, int second) {
  std::vector<char> a(kVerifyChunk), b(kVerifyChunk);
  for (;;) {
    ssize_t got = FlashRead(first, a.data(), kVerifyChunk);
    if (got <= 0) return got == 0;
    if (FlashRead(second, b.data(), static_cast<size_t>(got)) != got) return false;
    if (std::memcmp(a.data(), b.data(), static_cast<size_t>(got)) != 0) return false;
  }
}

// One flashing of the whole chip on device path, with the same calls for
// both: through the simulator for "/dev/mtd0", plain I/O for a file.
bool Flash(const char *device, bool simulated) {
  int in = FlashOpen(device, O_RDONLY), saved = FlashOpen(kSaved, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  bool ok = in >= 0 && saved >= 0 && Copy(in, saved, kWriteChunk);
  FlashClose(in);
  FlashClose(saved);
  int out = FlashOpen(device, O_RDWR);
  if (simulated) {
    erase_info_user all{0, kChipBytes};
    ok = ok && FlashIoctl(out, MEMUNLOCK, &all) == 0 && FlashIoctl(out, MEMERASE, &all) == 0;
  } else {
    std::vector<char> erased(kWriteChunk, '\xFF');
    for (uint32_t at = 0; ok && at < kChipBytes; at += kWriteChunk)
      ok = FlashWrite(out, erased.data(), erased.size()) == static_cast<ssize_t>(erased.size());
    ok = ok && FlashSeek(out, 0, SEEK_SET) == 0;
  }
  int image = FlashOpen(kImage, O_RDONLY);
  ok = ok && image >= 0 && Copy(image, out, kWriteChunk);
  FlashClose(image);
  FlashClose(out);
  image = FlashOpen(kImage, O_RDONLY);
  int back = FlashOpen(device, O_RDONLY);
  ok = ok && Same(image, back);
  FlashClose(image);
  FlashClose(back);
  return ok;
}

void BM_FlashThroughSimulator(benchmark::State &state) {
  for (auto _ : state) Check(Flash("/dev/mtd0", true), state, "simulated flashing failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kChipBytes);
}
BENCHMARK(BM_FlashThroughSimulator)->Unit(benchmark::kMillisecond);

void BM_PlainFileFloor(benchmark::State &state) {
  for (auto _ : state) Check(Flash(kPlainChip, false), state, "plain copy failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kChipBytes);
}
BENCHMARK(BM_PlainFileFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  approot::ApplianceRoot root;
  flashsim::Chip chip = flashtest::InstallFlashSimulator(root, {0, kChipBytes, 0x10000});
  chip.setWindow(0, {0, kChipBytes});
  std::vector<uint8_t> image = flashtest::Pattern(kChipBytes, 3);
  root.writeFile(kImage, std::string(image.begin(), image.end()));
  root.writeFile(kPlainChip, std::string(kChipBytes, '\0'));
  return flashtest::RunPrintingOutput(root, [&] {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
  });
}
