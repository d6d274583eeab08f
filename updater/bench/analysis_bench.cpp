// The patch analysis of one appliance, with the patch's images of 64 MiB
// and of 1 GiB beside its VERSION, against the floor of what the analysis
// cannot do without: its four files once (the two VERSION files and the
// factory settings read, the update log appended) and its three programs
// started (the key reader for RAID support and the two partition listings).
// The analysis reads no image, so its time must not grow with their size;
// the bytes it reads itself are reported per run. The images are sparse
// files: a reader of them would still pay for every page. The benchmarks run
// in a test root (the simulators refuse to run elsewhere); their report is
// printed after.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "appliance_fixture.h"
#include "approot/run_benchmarks.h"
#include "flash_test_support.h"
#include "patch_analysis.h"
#include "updater_state.h"

namespace {

constexpr const char *kImages[] = {"zImage", "rd.bin", "AllLib.tgz"};

// The files and the three programs of an analysis from build 700.
constexpr const char *kFilesRead[] = {"/volume1/upd@te/VERSION", "/etc.defaults/veltinfo.conf",
                                      "/etc.defaults/VERSION"};
constexpr const char *kPrograms[] = {"/bin/get_key_value /etc.defaults/veltinfo.conf supportraid",
                                     "/sbin/sfdisk -l -uS -N1 /dev/hda", "/sbin/sfdisk -l -uS -N3 /dev/hda"};

bool SizeImages(int64_t bytes) {
  for (const char *image : kImages) {
    std::string path = std::string(updater_fixture::kPatchFolder) + "/" + image;
    if (truncate(path.c_str(), bytes) != 0) return false;
  }
  return true;
}

// What this process has read so far, in bytes ("rchar" of /proc/self/io).
int64_t BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  int64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

void BM_Analysis(benchmark::State &state) {
  if (!SizeImages(state.range(0))) state.SkipWithError("cannot size the images");
  std::snprintf(gszPatchDir, sizeof gszPatchDir, "%s", updater_fixture::kPatchFolder);
  int64_t read = 0;
  for (auto _ : state) {
    int64_t start = BytesRead();
    if (ErrUPDTIAnalyze_WholeSystem() != 0) state.SkipWithError("analysis failed");
    read += BytesRead() - start;
  }
  state.counters["bytes_read"] = benchmark::Counter(static_cast<double>(read), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Analysis)->Arg(64 << 20)->Arg(int64_t{1} << 30)->Unit(benchmark::kMillisecond);

bool ReadWhole(const char *path) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) {
  }
  close(fd);
  return got == 0;
}

bool AppendLine(const char *path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  static constexpr char kLine[] = "Upgrade from version 2.3.GM.700 to version 2.3.GM.900\n";
  bool written = write(fd, kLine, sizeof kLine - 1) == static_cast<ssize_t>(sizeof kLine - 1);
  return close(fd) == 0 && written;
}

bool StartAndRead(const char *command) {
  std::FILE *output = popen(command, "r");
  if (output == nullptr) return false;
  char line[256];
  while (std::fgets(line, sizeof line, output) != nullptr) {
  }
  return pclose(output) == 0;
}

void BM_FourFilesAndThreeProgramsFloor(benchmark::State &state) {
  for (auto _ : state) {
    bool ok = true;
    for (const char *file : kFilesRead) ok = ReadWhole(file) && ok;
    ok = AppendLine(updater_fixture::kUpdateLog) && ok;
    for (const char *program : kPrograms) ok = StartAndRead(program) && ok;
    if (!ok) state.SkipWithError("floor failed");
  }
}
BENCHMARK(BM_FourFilesAndThreeProgramsFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  approot::ApplianceRoot root;
  updater_fixture::WriteAppliance(root);
  for (const char *image : kImages) root.writeFile(std::string(updater_fixture::kPatchFolder) + "/" + image, "");
  // Repetitions of the three benchmarks take minutes on a loaded machine.
  approot::RunOptions options;
  options.timeoutSeconds = 1800;
  approot::RunResult result = approot::RunBenchmarks(root, argc, argv, options);
  if (result.timedOut) std::fputs("analysis_bench: stopped after 30 minutes\n", stderr);
  return result.exited() ? result.exitStatus : 1;
}
