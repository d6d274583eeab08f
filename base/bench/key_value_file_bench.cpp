// Reading and setting one key of a 2,000-key settings file, against the
// floor: a plain read of the file, and a plain write, fsync and rename of
// the same bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
    for (int i = 0; i < kKeys; ++i) content_ += "setting_" + std::to_string(i) + "=\"value " + std::to_string(i) + "\"\n";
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

void BM_PlainRead(benchmark::State &state) {
  SettingsFixture settings;
  std::string buffer(settings.content().size() + 1, '\0');
  for (auto _ : state) {
    std::FILE *file = std::fopen(settings.path().c_str(), "r");
    benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), file));
    std::fclose(file);
  }
}
BENCHMARK(BM_PlainRead);

void BM_GetKeyValueLastKey(benchmark::State &state) {
  SettingsFixture settings;
  std::string key = "setting_" + std::to_string(kKeys - 1);
  char value[64];
  for (auto _ : state) {
    benchmark::DoNotOptimize(VLIBFileGetKeyValue(settings.path().c_str(), key.c_str(), value, sizeof value, 0));
  }
}
BENCHMARK(BM_GetKeyValueLastKey);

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
