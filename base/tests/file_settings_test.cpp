// The settings-file writer under its lock, and what other processes see of
// a rewrite: whole files only, even when the writer is killed half-way, and
// no lost update between writers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>

#include "approot/appliance_root.h"
#include "body_check.h"
#include "read_whole_file.h"
#include "scratch_folder.h"
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/lock.h"

namespace {

TEST(SettingsWriter, WritesQuotedUnderTheLockAndReleasesIt) {
  approot::ApplianceRoot root;
  root.writeFile("/etc/veltinfo.conf", "model=\"NS-200\"\n");
  auto result = root.runBody([] {
    // Another program holds the lock for a while.
    int ready[2];
    CHECK(pipe(ready) == 0);
    pid_t holder = fork();
    if (holder == 0) {
      char ok = ErrVLIBFileLock(VLIB_LOCK_VELTINFO | VLIB_LOCK_EXCLUSIVE, 0) == 0 ? 'y' : 'n';
      (void)!write(ready[1], &ok, 1);
      usleep(400000);
      _exit(0);
    }
    char ok = 0;
    CHECK(read(ready[0], &ok, 1) == 1 && ok == 'y');
    auto start = std::chrono::steady_clock::now();
    CHECK(VELTINFOSetKeyValue("hostname", "nas one") == 0);
    CHECK(std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(300));
    CHECK(waitpid(holder, nullptr, 0) == holder);
    CHECK(ReadWholeFileOrEmpty("/etc/veltinfo.conf") == "model=\"NS-200\"\nhostname=\"nas one\"\n");

    // Released: another process gets it at once.
    pid_t other = fork();
    if (other == 0) _exit(ErrVLIBFileLock(VLIB_LOCK_VELTINFO | VLIB_LOCK_EXCLUSIVE, 0) == 0 ? 0 : 1);
    int status = 0;
    CHECK(waitpid(other, &status, 0) == other && WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // A value the quoted format cannot hold, and missing arguments.
    CHECK(VELTINFOSetKeyValue("hostname", "a\"b") == -1 && VLIBErrGet() == VLIB_ERR_BAD_PARAMETER);
    CHECK(VELTINFOSetKeyValue(nullptr, "x") == -1 && VLIBErrGet() == VLIB_ERR_BAD_PARAMETER);
    return 0;
  });
  EXPECT_EQ(result.exitStatus, 0) << "failed check at line " << result.exitStatus;
}

TEST(SettingsWriter, ConcurrentWritersLoseNoUpdate) {
  approot::ApplianceRoot root;
  root.writeFile("/etc/veltinfo.conf", "# settings\n");
  constexpr int kWriters = 4;
  constexpr int kRounds = 12;
  auto result = root.runBody([] {
    pid_t writers[kWriters];
    for (int w = 0; w < kWriters; ++w) {
      writers[w] = fork();
      if (writers[w] != 0) continue;
      for (int round = 0; round < kRounds; ++round) {
        std::string own = "writer" + std::to_string(w) + "_" + std::to_string(round);
        std::string counter = "writer" + std::to_string(w);
        if (VELTINFOSetKeyValue(own.c_str(), "set") != 0) _exit(1);
        if (VELTINFOSetKeyValue(counter.c_str(), std::to_string(round).c_str()) != 0) _exit(2);
      }
      _exit(0);
    }
    for (pid_t writer : writers) {
      int status = 0;
      CHECK(waitpid(writer, &status, 0) == writer && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    char value[16];
    for (int w = 0; w < kWriters; ++w) {
      std::string counter = "writer" + std::to_string(w);
      CHECK(VLIBFileGetKeyValue("/etc/veltinfo.conf", counter.c_str(), value, sizeof value, 0) > 0);
      CHECK(std::stoi(value) == kRounds - 1);
      for (int round = 0; round < kRounds; ++round) {
        std::string own = counter + "_" + std::to_string(round);
        CHECK(VLIBFileGetKeyValue("/etc/veltinfo.conf", own.c_str(), value, sizeof value, 0) == 4);
      }
    }
    return 0;
  });
  EXPECT_EQ(result.exitStatus, 0) << "failed check at line " << result.exitStatus;
}

// The settings file at generation n: many keys and one that counts.
std::string SettingsAt(int generation) {
  std::string content = "# appliance settings\n";
  for (int i = 0; i < 100; ++i) content += "key" + std::to_string(i) + "=value " + std::to_string(i) + "\n";
  return content + "generation=" + std::to_string(generation) + "\n";
}

TEST(SafeRewrite, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFileWhole) {
  ScratchFolder folder;
  std::string file = folder.write("settings.conf", SettingsAt(0));
  std::mt19937 random(std::random_device{}());
  // The writer is killed at a random moment of a window that starts at
  // 4 ms and widens while rounds end before any rewrite completed, so that
  // rewrites still complete when fsync is slow under load.
  int window = 4000;
  int generation = 0;
  int kills = 0;
  // Enough kills and enough completed rewrites to tell anything: about a
  // second on a quiet machine, longer when fsync is slow under load.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((kills < 300 || generation < 100) && std::chrono::steady_clock::now() < deadline) {
    std::uniform_int_distribution<int> pause(0, window);
    pid_t writer = fork();
    if (writer == 0) {
      for (int next = generation + 1;; ++next) {
        if (VLIBFileSetKeyValue(file.c_str(), "generation", std::to_string(next).c_str()) != 1) _exit(1);
      }
    }
    usleep(pause(random));
    kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own";
    ++kills;

    std::string content = folder.read("settings.conf");
    size_t at = content.rfind("generation=");
    ASSERT_NE(at, std::string::npos) << content;
    int seen = std::stoi(content.substr(at + 11));
    ASSERT_GE(seen, generation);
    ASSERT_EQ(content, SettingsAt(seen));
    if (seen == generation) window = std::min(window * 3 / 2, 500000);
    generation = seen;
  }
  EXPECT_GE(kills, 50);
  EXPECT_GE(generation, 100) << "too few rewrites were interrupted to tell anything";
  RecordProperty("rewrites", generation);
  for (const std::string &name : folder.entries()) {
    if (name == "settings.conf") continue;
    EXPECT_TRUE(name.starts_with("settings.conf.") && name.size() == 20) << name;
  }
}

}  // namespace
