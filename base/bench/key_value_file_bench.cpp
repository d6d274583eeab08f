// Reading and setting one key of a 2,000-key settings file, against the
// floor: one plain read of the file with a search for the key at a line
// start, and a plain write, fsync and rename of the same bytes. A reading
// of a 100 MB file reports how much its resident memory grew.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "vlib/file.h"

namespace {

constexpr int kKeys = 2000;

// A settings file of kKeys quoted keys in a throwaway folder of the
// working folder.
class SettingsFixture {
 public:
  SettingsFixture() {
    std::string pattern = (std::filesystem::current_path() / "bench.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    path_ = (folder_ / "veltinfo.conf").string();
    for (int i = 0; i < kKeys; ++i)
      content_ += "setting_" + std::to_string(i) + "=\"value " + std::to_string(i) + "\"\n";
    writeAndRename(path_, content_);
  }
  ~SettingsFixture() { std::filesystem::remove_all(folder_); }

  const std::string &path() const { return path_; }
  const std::string &content() const { return content_; }

  static void writeAndRename(const std::string &path, const std::string &bytes) {
    std::string temporary = path + ".XXXXXX";
    int descriptor = mkstemp(temporary.data());
    std::FILE *stream = fdopen(descriptor, "w");
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
    fsync(descriptor);
    std::fclose(stream);
    std::rename(temporary.c_str(), path.c_str());
  }

 private:
  std::filesystem::path folder_;
  std::string path_;
  std::string content_;
};

// The floor of a key lookup: the whole file in one read, then the first
// line that starts with the key and "=".
void BM_PlainReadFindKeyAtLineStart(benchmark::State &state) {
  SettingsFixture settings;
  std::string needle = "\nsetting_" + std::to_string(kKeys - 1) + "=";
  std::string buffer(settings.content().size() + 1, '\0');
  for (auto _ : state) {
    int descriptor = open(settings.path().c_str(), O_RDONLY | O_CLOEXEC);
    ssize_t length = read(descriptor, buffer.data(), buffer.size());
    close(descriptor);
    const void *found = memmem(buffer.data(), length, needle.data(), needle.size());
    if (found == nullptr) state.SkipWithError("the key was not found");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_PlainReadFindKeyAtLineStart);

void BM_GetKeyValueLastKey(benchmark::State &state) {
  SettingsFixture settings;
  std::string key = "setting_" + std::to_string(kKeys - 1);
  char value[64];
  for (auto _ : state) {
    benchmark::DoNotOptimize(VLIBFileGetKeyValue(settings.path().c_str(), key.c_str(), value, sizeof value, 0));
  }
}
BENCHMARK(BM_GetKeyValueLastKey);

// The last key of a 100 MB file: the time, and the growth of the peak
// resident memory (the file's longest line is short).
void BM_GetKeyValueHundredMegabytes(benchmark::State &state) {
  std::string pattern = (std::filesystem::current_path() / "bench.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  std::filesystem::path folder = pattern;
  std::string path = (folder / "big.conf").string();
  {
    std::string block;
    for (int i = 0; block.size() < (1 << 20); ++i) block += "filler_" + std::to_string(i) + "=\"some value\"\n";
    std::FILE *stream = std::fopen(path.c_str(), "w");
    for (int i = 0; i < 100; ++i) std::fwrite(block.data(), 1, block.size(), stream);
    std::fputs("wanted=found\n", stream);
    std::fclose(stream);
  }
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  char value[16];
  for (auto _ : state) benchmark::DoNotOptimize(VLIBFileGetKeyValue(path.c_str(), "wanted", value, sizeof value, 0));
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  state.counters["peak_rss_growth_kib"] = static_cast<double>(after.ru_maxrss - before.ru_maxrss);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_GetKeyValueHundredMegabytes)->Unit(benchmark::kMillisecond);

void BM_PlainWriteSyncRename(benchmark::State &state) {
  SettingsFixture settings;
  for (auto _ : state) SettingsFixture::writeAndRename(settings.path(), settings.content());
}
BENCHMARK(BM_PlainWriteSyncRename);

void BM_SetKeyValueMiddleKey(benchmark::State &state) {
  SettingsFixture settings;
  std::string key = "setting_" + std::to_string(kKeys / 2);
  const char *values[] = {"value a", "value b"};
  int round = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        VLIBFileSetKeyValue(settings.path().c_str(), key.c_str(), values[++round % 2], VLIB_QUOTED_KEY_VALUE_FORMAT));
  }
}
BENCHMARK(BM_SetKeyValueMiddleKey);

}  // namespace
