// Several processes create, rename and delete groups at once while others
// read them, under the locks the group operations take; a process killed in
// the middle of group dumps leaves whole files and a store the next open
// completes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "fork_and_wait.h"
#include "group_fixture.h"
#include "store_body.h"
#include "velt/group.h"
#include "vlib/lock.h"

namespace {

using approot::ApplianceRoot;

// Delete passes this same value to ErrVLIBFileLock and to VLIBFileUnlock, so it locks and releases
// the same set.
constexpr int kChangeLock = VLIB_LOCK_PW | VLIB_LOCK_GR | VLIB_LOCK_SMB | VLIB_LOCK_EXCLUSIVE;  // 0x76

void InstallFiles(ApplianceRoot &root, int groups) {
  userfixture::Files users = userfixture::Generate(30, 2, false);
  groupfixture::Files files = groupfixture::Generate(users, groups, 10, 2);
  InstallUserFiles(root, users);
  root.writeFile("/etc/group", files.group);
  root.writeFile("/etc/group_desc", files.groupDesc);
  root.writeFile("/usr/velt/etc/private/domain_group", files.domainGroupList);
}

// Any failure returns 20, so a writer's exit status shows which step broke. A gid of -1 lets the
// set choose one.
int Create(const std::string &name) {
  const char *members[] = {"admin", nullptr};
  VELTGROUP *group = nullptr;
  int result = VELTGroupAlloc2(&group, name.c_str(), -1, members) == 0 && VELTGroupSet(nullptr, group) == 0 ? 0 : 20;
  VELTGroupFree(group);
  return result;
}

// A rename reaches the group files; until the share store is built its
// share-list pass reports the store it could not open.
int Rename(const std::string &from, const std::string &to) {
  // Codes 30 and 31 separate a failed read from a failed rename in the writer's exit status. The
  // new record copies the old gid and members.
  VELTGROUP *group = nullptr;
  if (VELTGroupGet(from.c_str(), &group) != 0) return 30;
  VELTGROUP *renamed = nullptr;
  int result = VELTGroupAlloc2(&renamed, to.c_str(), group->gid, group->ppszMember);
  if (result == 0 && VELTGroupSet(from.c_str(), renamed) != 0 && VLIBErrGet() != VLIB_ERR_OPEN) result = 31;
  VELTGroupFree(group);
  VELTGroupFree(renamed);
  return result;
}

// A delete straight in the store, under the lock the group operations take.
int Delete(const std::string &name) {
  // The lock is taken before the open and released after the close, so the delete and the dump
  // happen under one hold.
  if (ErrVLIBFileLock(kChangeLock, 60) != 0) return 40;
  VELTGROUPDB *handle = VELTGroupDBOpen();
  std::string key = name;
  // The key is the upper-cased name, and its length excludes the terminator.
  for (char &c : key) c = static_cast<char>(toupper(c));
  int result = handle != nullptr && VELTGroupDBDelete(handle, key.c_str(), static_cast<int>(key.size())) == 0 &&
                       VELTGroupDBDump(handle) == 0
                   ? 0
                   : 41;
  VELTGroupDBClose(handle);
  VLIBFileUnlock(kChangeLock);
  return result;
}

constexpr int kWriters = 4, kReaders = 2, kRounds = 10;

// Names "w<w>g<r>" are unique per writer and round. Rounds 1, 4 and 7 are renamed to name+"x".
// Rounds 2 and 6 satisfy r%4==2 without being renamed and are deleted. Each writer therefore
// leaves 8 groups, 32 in all.
int Writer(int w) {
  for (int r = 0; r < kRounds; ++r) {
    std::string name = "w" + std::to_string(w) + "g" + std::to_string(r);
    int failed = Create(name);
    if (failed == 0 && r % 3 == 1) failed = Rename(name, name + "x");
    if (failed == 0 && r % 4 == 2 && r % 3 != 1) failed = Delete(name);
    if (failed != 0) return failed;
  }
  return 0;
}

// Reads a group that writers never touch, 30 times; 50 marks a failed read.
int Reader() {
  for (int r = 0; r < 3 * kRounds; ++r) {
    VELTGROUP *group = nullptr;
    if (VELTGroupGet("administrators", &group) != 0) return 50;
    VELTGroupFree(group);
  }
  return 0;
}

// Splits at each '\n'; any text after the last newline is dropped.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> all;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    all.push_back(text.substr(start, end - start));
  return all;
}

TEST(GroupStoreConcurrency, NoUpdateIsLostAndFilesStayWhole) {
  ApplianceRoot root;
  InstallFiles(root, 60);
  auto result = root.runBody(
      [] { return ForkAndWait(kWriters + kReaders, [](int i) { return i < kWriters ? Writer(i) : Reader(); }); });
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  std::vector<std::string> names, expected, gids;
  for (const std::string &line : Lines(root.readFile("/etc/group"))) {
    // Every line not starting with '#' must have exactly 3 colons; a torn line would fail this.
    ASSERT_EQ(std::count(line.begin(), line.end(), ':'), line[0] == '#' ? 0 : 3) << line;
    if (line[0] != 'w') continue;
    names.push_back(line.substr(0, line.find(':')));
    // Takes the five characters after ":x:" as the gid, for the uniqueness check below.
    gids.push_back(line.substr(line.find(":x:") + 3, 5));
  }
  // Rebuilds the 32 expected names with the same round rules as Writer.
  for (int w = 0; w < kWriters; ++w)
    for (int r = 0; r < kRounds; ++r)
      if (!(r % 4 == 2 && r % 3 != 1))
        expected.push_back("w" + std::to_string(w) + "g" + std::to_string(r) + (r % 3 == 1 ? "x" : ""));
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  // Every created group had a gid of its own.
  std::sort(gids.begin(), gids.end());
  // unique returns end only when no two adjacent sorted gids are equal.
  EXPECT_EQ(std::unique(gids.begin(), gids.end()), gids.end());
}

TEST(GroupStoreKill, KilledGroupDumpsLeaveWholeFilesAndACompleteStore) {
  ApplianceRoot root;
  InstallFiles(root, 300);
  auto result = root.runBody([] {
    for (int round = 0; round < 10; ++round) {
      pid_t child = fork();
      if (child == 0) {
        // The loop never returns, so only the SIGKILL ends the child.
        for (int i = 0;; ++i) Create("k" + std::to_string(round) + "n" + std::to_string(i));
      }
      struct timespec pause {
        // The pause is (20 + 23 × round) ms, from 20 ms in round 0 to 227 ms in round 9, which
        // keeps tv_nsec below one second.
        0, (20 + 23 * round) * 1000 * 1000L
      };
      nanosleep(&pause, nullptr);
      kill(child, SIGKILL);
      // Reaps the child before the checks, so no writer is still running while the files are read.
      waitpid(child, nullptr, 0);
      for (const char *path : {"/etc/group", "/etc/group_desc"}) {
        FILE *stream = fopen(path, "r");
        STORE_CHECK(stream != nullptr);
        std::string text;
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, stream)) > 0;) text.append(buffer, n);
        fclose(stream);
        // An empty file or one ending in '\n' has no cut-off last line.
        STORE_CHECK(text.empty() || text.back() == '\n');
        bool groupFile = strcmp(path, "/etc/group") == 0;
        STORE_CHECK(!groupFile || text.rfind("#$_@GID__INDEX@_$", 0) == 0);
        for (const std::string &line : Lines(text)) {
          long colons = std::count(line.begin(), line.end(), ':');
          STORE_CHECK(line[0] == '#' || (groupFile ? colons == 3 : colons >= 1));
        }
      }
      VELTGROUP *group = nullptr;
      // The read after each kill must succeed on the store left behind by the killed dump.
      STORE_CHECK(VELTGroupGet("administrators", &group) == 0);
      VELTGroupFree(group);
    }
    return 0;
  });
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
}

}  // namespace
