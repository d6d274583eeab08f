// The migration steps run before the flash, killed at random moments in an
// old appliance of build 200: every file they rewrite is left whole (see
// whole_file_judge.h), and the NetBackup set's config backup is in exactly
// one place.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "approot/appliance_root.h"
#include "killed_run.h"
#include "migration_sequence.h"
#include "old_appliance.h"
#include "read_whole_file.h"
#include "update_flags.h"
#include "whole_file_judge.h"

namespace {

constexpr const char *kAbsent = "<absent>";
constexpr const char *kConfigBackup = "/var/services/NetBackup/daily/configbackup.dss";
constexpr const char *kMovedConfigBackup = "/var/services/NetBackup/daily/@app/configbackup.dss";

// The files the steps rewrite, and whether one write alone does. The USB
// backup's set goes to "/etc/veltlocalbkp.conf", which build 200 lacks: the
// file is made empty first, and the set appended to it.
const std::map<std::string, bool> kRewritten = {{"/etc/veltinfo.conf", false}, {"/etc/crontab", false},
                                                {"/etc/rsyncd.conf", true},    {"/etc/rsyncd.secrets", true},
                                                {"/etc/group", true},          {"/etc/veltlocalbkp.conf", false},
                                                {"/etc/veltnetbkp.conf", true}};

std::string Read(const std::string &path) { return ReadWholeFile(path).value_or(kAbsent); }

// Puts back the old files (run inside the root).
void WriteOld(const old_appliance::Tree &old) {
  for (const auto &[path, wanted] : kRewritten) {
    unlink(path.c_str());
    auto found = old.find(path);
    if (found == old.end()) continue;
    std::ofstream(path, std::ios::binary) << found->second.content;
    chmod(path.c_str(), found->second.mode);
  }
  unlink(kMovedConfigBackup);
  rmdir("/var/services/NetBackup/daily/@app");
  std::ofstream(kConfigBackup, std::ios::binary) << old.at(kConfigBackup).content;
}

[[noreturn]] void Migrate() {
  gUpdateFlags = {};
  UPDTInitUpdateFlags(200);
  _exit(UPDTRunPreFlashMigration());
}

TEST(PreFlashMigrationKilled, LeavesEveryFileWhole) {
  approot::ApplianceRoot root;
  old_appliance::InstallOldAppliance(root, {"old-appliance", "build200"}, 950);
  const old_appliance::Tree old = old_appliance::SettingsTree(root);
  auto result = root.runBody([&old] {
    // A whole run first: the new files, and how long the steps take, over
    // which the kills are spread.
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) Migrate();
    int status = 0;
    waitpid(child, &status, 0);
    auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    std::map<std::string, std::string> newContent;
    for (const auto &[path, oneStep] : kRewritten) newContent[path] = Read(path);

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long> pause(0, took.count());
    int failures = 0;
    for (int round = 0; round < 40; ++round) {
      WriteOld(old);
      killed_run::KillAfter(Migrate, pause(random));
      for (const auto &[path, oneStep] : kRewritten) {
        auto found = old.find(path);
        std::string before = found == old.end() ? kAbsent : found->second.content;
        std::string verdict = whole_file_judge::Judge(before, Read(path), newContent[path], oneStep);
        if (verdict.empty()) continue;
        std::printf("round %d: %s: %s\n", round, path.c_str(), verdict.c_str());
        ++failures;
      }
      if ((Read(kConfigBackup) == kAbsent) == (Read(kMovedConfigBackup) == kAbsent)) {
        std::printf("round %d: the config backup is in neither or both places\n", round);
        ++failures;
      }
    }
    std::fflush(stdout);
    return failures > 0 ? 1 : 0;
  });
  EXPECT_EQ(result.exitStatus, 0) << result.standardOutput;
}

}  // namespace
