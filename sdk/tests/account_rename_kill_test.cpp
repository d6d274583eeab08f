// A user rename and a group rename, each killed at moments spread over its
// run and followed by one ordinary account call: Samba's testparm still
// shows the denied user and the denied group in the share's "invalid users"
// under the names "/etc/passwd" and "/etc/group" hold, and pwck accepts the
// user files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../account_rename_record.h"
#include "read_whole_file.h"
#include "store_body.h"
#include "account_calls.h"
#include "velt/account.h"
#include "velt/ftp.h"
#include "velt/group.h"
#include "velt/share.h"
#include "vlib/str.h"

namespace {

using approot::ApplianceRoot;

constexpr int kMoments = 40;
constexpr int kFirstMomentMicroseconds = 200;
constexpr int kLastMomentMicroseconds = 60000;

const char *const kFiles[] = {
    "/etc/passwd", "/etc/shadow",     "/etc/veltuser.conf",     "/usr/velt/etc/private/smbpasswd",
    "/etc/group",  "/etc/group_desc", "/usr/velt/etc/smb.conf", VELT_FTP_CHROOT_LIST};
// What each round keeps for the readers run outside the root.
const char *const kKept[] = {"/etc/passwd", "/etc/shadow", "/etc/group", "/usr/velt/etc/smb.conf"};

void Spill(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

int SetGroup(const char *oldName, const char *name, const char *const *members) {
  VELTGROUP *group = nullptr;
  int result = -1;
  if (VELTGroupGet(oldName, &group) == 0 && VELTGroupAlloc2(&group, name, group->gid, members) == 0)
    result = VELTGroupSet(oldName, group);
  VELTGroupFree(group);
  return result;
}

const char *const kBob[] = {"bob", nullptr};
const char *const kNone[] = {nullptr};

struct SweepCase {
  const char *name;
  std::function<int()> rename;
  std::function<int()> ordinaryCall;
};

void PrintTo(const SweepCase &param, std::ostream *out) { *out << param.name; }

const SweepCase kCases[] = {
    {"UserRename", [] { return RenameUser("alice", "alicia"); }, [] { return DescribeUser("bob", "second floor"); }},
    {"GroupRename", [] { return SetGroup("staff", "crew", kBob); }, [] { return SetGroup("misc", "misc", kBob); }},
};

class KilledRename : public testing::TestWithParam<SweepCase> {
 protected:
  void SetUp() override {
    InstallUserFiles(root_, userfixture::Generate(8, 0, false));
    root_.writeFile("/etc/veltinfo.conf", "runsamba=\"yes\"\ncodepage=\"enu\"\nuserHomeEnable=\"yes\"\n");
    root_.writeFile("/etc/group", "root:x:0:\nusers:x:100:\nstaff:x:65536:\nmisc:x:65537:\n");
    root_.writeFile("/etc/group_desc", "staff:Staff members\n");
    root_.writeFile("/usr/velt/etc/smb.conf",
                    "[global]\n\tworkgroup = VELTDOM\n[docs]\n\tpath = /volume1/docs\n\twrite list = @users\n"
                    "\tinvalid users = alice,@staff\n");
    root_.writeFile(VELT_FTP_CHROOT_LIST, "alice\n");
    root_.makeFolder("/volume1/docs");
  }
  ApplianceRoot root_;
};

// The one name of names that the text holds as the first field of a line.
std::string HeldName(const std::string &text, const std::vector<std::string> &names) {
  std::string held;
  for (const std::string &name : names) {
    if (text.rfind(name + ":", 0) != 0 && text.find("\n" + name + ":") == std::string::npos) continue;
    if (!held.empty()) return "both " + held + " and " + name;
    held = name;
  }
  return held;
}

// The entries testparm shows in a share's "invalid users".
std::set<std::string> InvalidUsers(const std::string &testparmOutput, const std::string &share) {
  size_t section = testparmOutput.find("\n[" + share + "]\n");
  if (section == std::string::npos) return {};
  size_t end = testparmOutput.find("\n[", section + 1);
  std::string text = testparmOutput.substr(section, end - section);
  size_t line = text.find("\tinvalid users = ");
  if (line == std::string::npos) return {};
  std::istringstream entries(text.substr(line + 17, text.find('\n', line) - line - 17));
  return {std::istream_iterator<std::string>(entries), std::istream_iterator<std::string>()};
}

std::string Testparm(const std::string &conf) {
  std::string command = "testparm -s " + ShellQuoted(conf) + " 2>/dev/null";
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string output;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  pclose(pipe);
  return output;
}

TEST_P(KilledRename, LeavesTheDeniedUserAndGroupDeniedAfterTheNextCall) {
  const SweepCase &c = GetParam();
  auto result = root_.runBody([&c] {
    STORE_CHECK(CreateUser("alice") == 0 && CreateUser("bob") == 0 && SetGroup("staff", "staff", kBob) == 0 &&
                SetGroup("misc", "misc", kNone) == 0);
    std::vector<std::string> before;
    for (const char *path : kFiles) before.push_back(ReadWholeFileOrEmpty(path));
    // The state before the rename, its stores built afresh here, so that
    // the rename starts at once.
    auto reset = [&before] {
      for (size_t i = 0; i < std::size(kFiles); ++i) Spill(kFiles[i], before[i]);
      STORE_CHECK(system("rm -rf /tmp/.db.* /var/services/homes/*") == 0);
      unlink(kAccountRenameRecord);
      mkdir("/var/services/homes/alice", 0755);
      VELTUserDBClose(VELTUserDBOpen());
      VELTGroupDBClose(VELTGroupDBOpen());
      VELTShareDBClose(VELTShareDBOpen());
      return 0;
    };
    // Kills the rename at a moment (microseconds after its start), makes the
    // ordinary call and keeps the files for the readers: where the kill came
    // ('b' before the first file changed, 'i' inside the rename, 'a' after
    // the last).
    int rounds = 0;
    auto killAt = [&](int moment, char *where) {
      STORE_CHECK(reset() == 0);
      // The renaming process leads a process group of its own, so that the
      // kill also ends the programs it runs (the home folder's "mv").
      pid_t child = fork();
      if (child == 0) {
        setpgid(0, 0);
        c.rename();
        for (;;) pause();
      }
      setpgid(child, child);
      usleep(static_cast<useconds_t>(moment));
      kill(-child, SIGKILL);
      waitpid(child, nullptr, 0);
      bool changed = false;
      for (size_t i = 0; i < std::size(kFiles); ++i) changed = changed || ReadWholeFileOrEmpty(kFiles[i]) != before[i];
      *where = access(kAccountRenameRecord, F_OK) == 0 ? 'i' : changed ? 'a' : 'b';
      STORE_CHECK(c.ordinaryCall() == 0);
      STORE_CHECK(access(kAccountRenameRecord, F_OK) != 0);
      std::string round = "/tmp/sweep/" + std::to_string(rounds++);
      mkdir(round.c_str(), 0755);
      for (const char *path : kKept) Spill(round + "/" + (strrchr(path, '/') + 1), ReadWholeFileOrEmpty(path));
      Spill(round + "/moment", std::to_string(moment) + " " + *where + "\n");
      return 0;
    };
    // The moments reach past the whole rename when it takes longer here.
    STORE_CHECK(reset() == 0);
    auto started = std::chrono::steady_clock::now();
    STORE_CHECK(c.rename() == 0);
    auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    double last = std::max<double>(kLastMomentMicroseconds, 1.3 * static_cast<double>(took.count()));
    mkdir("/tmp/sweep", 0755);
    int latestBefore = 0, earliestAfter = 0, inside = 0;
    for (int i = 0; i < kMoments; ++i) {
      int moment = static_cast<int>(kFirstMomentMicroseconds *
                                    std::pow(last / kFirstMomentMicroseconds, i / static_cast<double>(kMoments - 1)));
      char where;
      STORE_CHECK(killAt(moment, &where) == 0);
      if (where == 'b') latestBefore = moment;
      if (where == 'a' && earliestAfter == 0) earliestAfter = moment;
      inside += where == 'i';
    }
    // Under load the rename's moments move: more moments between the last
    // kill that came before it and the first that came after, until three
    // fell inside.
    if (earliestAfter == 0) earliestAfter = static_cast<int>(last);
    std::mt19937 random(std::random_device{}());
    for (int extra = 0; inside < 3 && extra < kMoments; ++extra) {
      char where;
      STORE_CHECK(killAt(std::uniform_int_distribution<int>(std::min(latestBefore, earliestAfter),
                                                            std::max(latestBefore, earliestAfter))(random),
                         &where) == 0);
      inside += where == 'i';
    }
    Spill("/tmp/sweep/rounds", std::to_string(rounds));
    return 0;
  });
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  int inside = 0, rounds = std::stoi(root_.readFile("/tmp/sweep/rounds"));
  std::string moments;
  for (int i = 0; i < rounds; ++i) {
    std::string round = "/tmp/sweep/" + std::to_string(i);
    std::string moment = root_.readFile(round + "/moment");
    bool killedInside = moment.find(" i") != std::string::npos;
    inside += killedInside;
    moments += moment.substr(0, moment.find(' ')) + (killedInside ? "* " : " ");
    std::string user = HeldName(root_.readFile(round + "/passwd"), {"alice", "alicia"});
    std::string groups = root_.readFile(round + "/group");
    std::string group = HeldName(groups, {"staff", "crew"});
    ASSERT_TRUE(user == "alice" || user == "alicia") << "round " << i << ": " << user;
    ASSERT_TRUE(group == "staff" || group == "crew") << "round " << i << ": " << group;
    EXPECT_NE(groups.find("\n" + group + ":x:65536:bob\n"), std::string::npos) << "round " << i << "\n" << groups;
    std::string output = Testparm(root_.hostPath(round + "/smb.conf").string());
    std::set<std::string> denied = InvalidUsers(output, "docs");
    EXPECT_TRUE(denied.count(user) == 1 && denied.count("@" + group) == 1)
        << "round " << i << " (" << moment << "): " << user << ", @" << group << " not both in\n"
        << output;
    std::string pwck = "pwck -r -q --badname " + ShellQuoted(root_.hostPath(round + "/passwd").string()) + " " +
                       ShellQuoted(root_.hostPath(round + "/shadow").string()) + " >/dev/null 2>&1";
    EXPECT_EQ(system(pwck.c_str()), 0) << "round " << i;
  }
  // The moments (microseconds, "*" inside the rename) for the record. How
  // many fall inside depends on the machine's load, so it is reported, not
  // asserted: the kills right after each of the rename's file events are
  // account_rename_sweep_test.cpp's.
  std::cout << c.name << ": " << moments << "\n" << inside << " of " << rounds << " inside the rename\n";
}

INSTANTIATE_TEST_SUITE_P(Renames, KilledRename, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
