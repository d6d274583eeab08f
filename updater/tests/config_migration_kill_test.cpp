// The configuration migration killed at random moments: every file it
// rewrites is left whole. Files that one step rewrites are the old or the
// new file; files that several steps change (the account files, the
// settings) hold only whole lines of the old or the new file, and every line
// both have.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "approot/appliance_root.h"
#include "killed_run.h"
#include "config_migration.h"
#include "read_whole_file.h"
#include "update_flags.h"
#include "whole_file_judge.h"

namespace {

struct OldFile {
  const char *path;
  const char *content;
  bool oneStep;  // rewritten by one step only
};

const std::vector<OldFile> kOldFiles = {
    {"/etc/passwd",
     "root:x:0:0:root:/root:/bin/sh\nadmin:x:1024:100::/nonexist:/bin/sh\nalice:x:1026:100::/nonexist:/bin/sh\n",
     false},
    {"/etc/shadow", "root:*:10933:0:99999:7:::\nadmin:*:10933:0:99999:7:::\n", false},
    {"/etc/group", "root:x:0:\nusers:x:100:admin,alice\n", false},
    {"/etc/veltinfo.conf", "MTUValue=\"1500\"\neventtest=\"1\"\nunique=\"x\"\n", false},
    {"/etc/crontab", "0\t3\t*\t*\t*\troot\t/usr/velt/pgsql/bin/vacuumdb -a\n30\t1\t*\t*\t*\troot\t/usr/sbin/ntpdate\n",
     true},
    {"/usr/velt/etc/smb.conf", "[global]\n\tworkgroup = W\n[public]\n\tftp write only = yes\n", true},
};

void WriteOld() {
  for (const OldFile &file : kOldFiles) {
    std::ofstream out(file.path, std::ios::binary | std::ios::trunc);
    out << file.content;
  }
}

void Migrate() {
  gUpdateFlags = {};
  UPDTInitUpdateFlags(200);
  _exit(UPDTUpdateConfig() < 0 ? 1 : 0);
}

TEST(ConfigMigrationKilled, LeavesEveryFileWhole) {
  approot::ApplianceRoot root;
  root.makeFolder("/usr/velt/etc");
  auto result = root.runBody([] {
    WriteOld();
    pid_t child = fork();
    if (child == 0) Migrate();
    int status = 0;
    waitpid(child, &status, 0);
    std::map<std::string, std::string> newContent;
    for (const OldFile &file : kOldFiles) newContent[file.path] = ReadWholeFileOrEmpty(file.path);

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pause(0, 60000);
    int failures = 0;
    for (int round = 0; round < 40; ++round) {
      WriteOld();
      killed_run::KillAfter(Migrate, pause(random));
      for (const OldFile &file : kOldFiles) {
        std::string verdict =
            whole_file_judge::Judge(file.content, ReadWholeFileOrEmpty(file.path), newContent[file.path], file.oneStep);
        if (verdict.empty()) continue;
        std::printf("round %d: %s: %s\n", round, file.path, verdict.c_str());
        ++failures;
      }
    }
    std::fflush(stdout);
    return failures > 0 ? 1 : 0;
  });
  EXPECT_EQ(result.exitStatus, 0) << result.standardOutput;
}

}  // namespace
