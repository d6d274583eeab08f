// A user rename and a group rename killed right after each file event of
// the account folders, and then the ordinary call that completes them killed
// after each of its own: at every such moment, with no further call and
// again after a share change (which takes no account lock), every list that
// denies or confines names the accounts under the names "/etc/passwd" and
// "/etc/group" give them, as Samba's testparm reads smb.conf; the final call
// leaves files that pwck and grpck accept. The renaming process runs at idle
// priority on the test's own processor, so that the test, woken by the
// event, kills it before it takes another step.
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../account_rename_record.h"
#include "account_calls.h"
#include "read_whole_file.h"
#include "store_body.h"
#include "velt/account.h"
#include "velt/ftp.h"
#include "velt/group.h"
#include "velt/share.h"
#include "vlib/str.h"

namespace {

using approot::ApplianceRoot;

const char *const kFolders[] = {"/etc", "/usr/velt/etc", "/usr/velt/etc/private"};
const char *const kFiles[] = {
    "/etc/passwd",       "/etc/shadow",     "/etc/veltuser.conf",     "/usr/velt/etc/private/smbpasswd",
    "/etc/group",        "/etc/group_desc", "/usr/velt/etc/smb.conf", VELT_FTP_CHROOT_LIST,
    kAccountRenameRecord};
// What each moment keeps for the checks run outside the root.
const char *const kKept[] = {"/etc/passwd", "/etc/shadow", "/etc/group", "/usr/velt/etc/smb.conf",
                             VELT_FTP_CHROOT_LIST};
constexpr int kStaffGid = 65536;

void Spill(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

const char *const kStaff[] = {"alice", "bob", nullptr};

// Every "alice" of the files spelled name, as a build whose name rule
// allowed it stored the user; the stores are built again from the files.
void RespellAlice(const std::string &name) {
  for (const char *path : kFiles) {
    std::string text = ReadWholeFileOrEmpty(path);
    if (text.empty()) continue;
    for (size_t at = 0; (at = text.find("alice", at)) != std::string::npos; at += name.size())
      text.replace(at, 5, name);
    Spill(path, text);
  }
}

int SetGroup(const char *oldName, const char *name, const char *const *members) {
  VELTGROUP *group = nullptr;
  int result = -1;
  if (VELTGroupGet(oldName, &group) == 0 && VELTGroupAlloc2(&group, name, group->gid, members) == 0)
    result = VELTGroupSet(oldName, group);
  VELTGroupFree(group);
  return result;
}

// A share change as the share pages make it: the record stored and the
// Samba configuration dumped from the share store, under no account lock.
int ChangeShare(const char *comment) {
  VELTSHAREDB *shares = VELTShareDBOpen();
  VELTSHARE *share = nullptr;
  int result = -1;
  while (shares != nullptr && VELTShareDBCursorGet(shares, &share) == 0) {
    if (strcmp(share->szName, "docs") != 0) continue;
    VELTSHARE changed = *share;
    changed.szComment = const_cast<char *>(comment);
    result = VELTShareDBSet(shares, "docs", &changed) == 0 && VELTShareDBDump(shares) == 0 ? 0 : -1;
    break;
  }
  VELTShareFree(share);
  VELTShareDBClose(shares);
  return result;
}

// Runs call in a process of its own and kills it (and what it started)
// right after the account folders saw `after` file events (0: never);
// returns the number of events it made, or -1. While it watches, the
// watcher runs in real time on the call's processor, so a file event wakes
// it before the call goes on; the call itself keeps the ordinary priority
// (the reset on fork), so that a busy machine slows it no more than any
// other process. Where real time is not allowed, kills land a little later.
int RunKilledAfter(const std::function<int()> &call, int after) {
  int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  for (const char *folder : kFolders)
    if (inotify_add_watch(watch, folder, IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE) < 0) return -1;
  sched_param watching{1};
  sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &watching);
  pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    _exit(call() == 0 ? 0 : 1);
  }
  setpgid(child, child);
  int events = 0, status = 0;
  bool ended = false;
  auto countEvents = [&] {
    alignas(inotify_event) char buffer[16384];
    ssize_t got;
    while ((got = read(watch, buffer, sizeof buffer)) > 0)
      for (char *at = buffer; at < buffer + got;
           at += sizeof(inotify_event) + reinterpret_cast<inotify_event *>(at)->len)
        ++events;
  };
  while (!ended) {
    pollfd ready{watch, POLLIN, 0};
    poll(&ready, 1, 10);
    countEvents();
    if (after > 0 && events >= after) kill(-child, SIGKILL);
    ended = waitpid(child, &status, WNOHANG) == child;
  }
  countEvents();
  close(watch);
  sched_param ordinary{0};
  sched_setscheduler(0, SCHED_OTHER, &ordinary);
  return events;
}

struct SweepCase {
  const char *name;
  std::function<int()> rename;
  const char *userAfter, *groupAfter;  // the names once the rename is done
  // The names before, and a user who must never gain a right by the rename.
  const char *userBefore = "alice", *groupBefore = "staff", *bystander = nullptr;
  int uidAfter = 0;  // the user's uid once the rename is done (0: unchanged)
  // The user is made as "alice" and respelled userBefore in the files, as a
  // build whose name rule allowed that name stored it.
  bool storedByAnOlderRule = false;
};

void PrintTo(const SweepCase &param, std::ostream *out) { *out << param.name; }

const SweepCase kCases[] = {
    {"User", [] { return RenameUser("alice", "alicia"); }, "alicia", "staff"},
    {"Group", [] { return SetGroup("staff", "crew", kStaff); }, "alice", "crew"},
    // Samba parts a list's entries at blanks too: a name with a blank stays
    // one name in every list, and the user "ce" never gains alice's rights.
    {"UserWithABlank", [] { return RenameUser("eve x", "evex"); }, "evex", "staff", "eve x"},
    {"UserToABlank", [] { return RenameUser("alice", "ali ce"); }, "ali ce", "staff", "alice", "staff", "ce"},
    {"GroupWithABlank", [] { return SetGroup("my team", "myteam", kStaff); }, "alice", "myteam", "alice", "my team"},
    {"GroupToABlank", [] { return SetGroup("staff", "crew x", kStaff); }, "alice", "crew x"},
    // Renamed into the system's uids: the rename is still the account's.
    {"UserToASystemUid", [] { return RenameUser("alice", "alicia", 500); }, "alicia", "staff", "alice", "staff",
     nullptr, 500},
    // Names today's rule refuses, stored by an older build.
    {"UserOfAnOlderRuleQuoted", [] { return RenameUser("o'neil", "oneil"); }, "oneil", "staff", "o'neil", "staff",
     nullptr, 0, true},
    {"UserOfAnOlderRuleAt", [] { return RenameUser("x@y", "xy"); }, "xy", "staff", "x@y", "staff", nullptr, 0, true},
};

// A name as written in a list of smb.conf.
std::string Listed(const std::string &name) { return name.find(' ') == std::string::npos ? name : "\"" + name + "\""; }

approot::RunOptions LongRun() {
  approot::RunOptions options;
  options.timeoutSeconds = 1800;
  return options;
}
const approot::RunOptions kLongRun = LongRun();

int OrdinaryCall() { return DescribeUser("bob", "second floor"); }

class KilledRenameAndCompletion : public testing::TestWithParam<SweepCase> {
 protected:
  void SetUp() override {
    const SweepCase &c = GetParam();
    std::string user = c.userBefore, group = c.groupBefore;
    InstallUserFiles(root_, userfixture::Generate(8, 0, false));
    root_.writeFile("/etc/veltinfo.conf", "runsamba=\"yes\"\ncodepage=\"enu\"\nuserHomeEnable=\"yes\"\n");
    root_.writeFile("/etc/group", "root:x:0:\nusers:x:100:\n" + group + ":x:65536:\n");
    root_.writeFile("/etc/group_desc", group + ":Staff members\n");
    root_.writeFile("/usr/velt/etc/smb.conf",
                    "[global]\n\tworkgroup = VELTDOM\n[docs]\n\tpath = /volume1/docs\n\twrite list = " + Listed(user) +
                        ",bob\n\tinvalid users = " + Listed(user) + "," + Listed("@" + group) + "\n");
    root_.writeFile(VELT_FTP_CHROOT_LIST, user + "\n");
    root_.makeFolder("/volume1/docs");
  }
  ApplianceRoot root_;
};

// The name of the line whose third field is id, "" when none, "twice" when
// two lines have it.
std::string NameOfId(const std::string &text, int id) {
  std::string found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    size_t first = line.find(':'), second = line.find(':', first + 1);
    if (line.empty() || line[0] == '#' || second == std::string::npos ||
        line.substr(second + 1, line.find(':', second + 1) - second - 1) != std::to_string(id))
      continue;
    if (!found.empty()) return "twice";
    found = line.substr(0, first);
  }
  return found;
}

std::set<std::string> Entries(const std::string &list, char separator) {
  std::set<std::string> entries;
  std::istringstream in(list);
  for (std::string entry; std::getline(in, entry, separator);)
    if (!entry.empty()) entries.insert(entry);
  return entries;
}

// The entries testparm shows in a list of the share.
std::set<std::string> ShareList(const std::string &testparmOutput, const std::string &share, const std::string &key) {
  size_t section = testparmOutput.find("\n[" + share + "]\n");
  if (section == std::string::npos) return {};
  size_t end = testparmOutput.find("\n[", section + 1);
  std::string text = testparmOutput.substr(section, end - section);
  size_t line = text.find("\t" + key + " = ");
  if (line == std::string::npos) return {};
  size_t start = line + key.size() + 4;
  std::string value = text.substr(start, text.find('\n', start) - start);
  // Entries parted by blanks (or ", "), one holding a blank in quotes.
  std::set<std::string> entries;
  std::string entry;
  bool quoted = false;
  for (char c : value + " ") {
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted || (c != ' ' && c != ',')) {
      entry += c;
    } else if (!entry.empty()) {
      entries.insert(entry);
      entry.clear();
    }
  }
  entries.erase("nobody");  // the dump's own bounds of every list
  return entries;
}

// The members of the group of gid in "/etc/group".
std::set<std::string> Members(const std::string &groups, int gid) {
  std::istringstream lines(groups);
  for (std::string line; std::getline(lines, line);) {
    size_t second = line.find(':', line.find(':') + 1), third = line.find(':', second + 1);
    if (third != std::string::npos && line.substr(second + 1, third - second - 1) == std::to_string(gid))
      return Entries(line.substr(third + 1), ',');
  }
  return {};
}

TEST_P(KilledRenameAndCompletion, NeverLetsTheDeniedAccountInNorLosesItsRights) {
  const SweepCase &c = GetParam();
  auto result = root_.runBody(
      [&c] {
        const char *made = c.storedByAnOlderRule ? "alice" : c.userBefore;
        const char *const members[] = {made, "bob", nullptr};
        STORE_CHECK(CreateUser(made) == 0 && CreateUser("bob") == 0 &&
                    SetGroup(c.groupBefore, c.groupBefore, members) == 0);
        STORE_CHECK(c.bystander == nullptr || CreateUser(c.bystander) == 0);
        VELTUSER *alice = nullptr;
        STORE_CHECK(VELTUserGet(made, &alice) == 0);
        mkdir("/tmp/sweep", 0755);
        Spill("/tmp/sweep/uid", std::to_string(alice->uid));
        VELTUserFree(alice);
        if (c.storedByAnOlderRule) RespellAlice(c.userBefore);
        // The test and the processes it kills share one processor.
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        STORE_CHECK(sched_setaffinity(0, sizeof one, &one) == 0);
        std::vector<std::string> before;
        for (const char *path : kFiles) before.push_back(ReadWholeFileOrEmpty(path));
        // A state of the files, the stores gone as after a power cut.
        auto restore = [&c](const std::vector<std::string> &files) {
          for (size_t i = 0; i < std::size(kFiles); ++i) Spill(kFiles[i], files[i]);
          if (files.back().empty()) unlink(kAccountRenameRecord);
          STORE_CHECK(system("rm -rf /tmp/.db.* /var/services/homes/*") == 0);
          mkdir((std::string("/var/services/homes/") + c.userBefore).c_str(), 0755);
          return 0;
        };
        auto snapshot = [] {
          std::vector<std::string> files;
          for (const char *path : kFiles) files.push_back(ReadWholeFileOrEmpty(path));
          return files;
        };
        int moments = 0;
        auto keep = [&moments](const std::string &label) {
          std::string folder = "/tmp/sweep/" + std::to_string(moments++);
          mkdir(folder.c_str(), 0755);
          for (const char *path : kKept) Spill(folder + "/" + (strrchr(path, '/') + 1), ReadWholeFileOrEmpty(path));
          Spill(folder + "/label", label);
          return 0;
        };
        // The moment as the kill left it, then after a share change.
        int shareChanges = 0;
        auto keepAndChangeShare = [&](const std::string &label) {
          STORE_CHECK(keep(label) == 0);
          STORE_CHECK(ChangeShare(("change " + std::to_string(++shareChanges)).c_str()) == 0);
          return keep(label + ", share changed");
        };
        STORE_CHECK(restore(before) == 0);
        int renameEvents = RunKilledAfter(c.rename, 0);
        STORE_CHECK(renameEvents > 0 && access(kAccountRenameRecord, F_OK) != 0);
        // Every moment of the rename, each completed by the next call.
        std::vector<std::pair<std::string, std::vector<std::string>>> halfDone;
        for (int killedAt = 1; killedAt <= renameEvents; ++killedAt) {
          STORE_CHECK(restore(before) == 0);
          std::string label = "rename killed after event " + std::to_string(RunKilledAfter(c.rename, killedAt));
          STORE_CHECK(keepAndChangeShare(label) == 0);
          if (access(kAccountRenameRecord, F_OK) == 0) halfDone.emplace_back(label, snapshot());
          STORE_CHECK(OrdinaryCall() == 0 && access(kAccountRenameRecord, F_OK) != 0);
          STORE_CHECK(keep(label + ", completed") == 0);
        }
        // Every moment of the completion, from the first, a middle and the last
        // moment of the rename that left a record.
        STORE_CHECK(!halfDone.empty());
        for (size_t from : {size_t{0}, halfDone.size() / 2, halfDone.size() - 1}) {
          const auto &[label, killed] = halfDone[from];
          STORE_CHECK(restore(killed) == 0);
          int completionEvents = RunKilledAfter(OrdinaryCall, 0);
          for (int killedAt = 1; killedAt < completionEvents; ++killedAt) {
            STORE_CHECK(restore(killed) == 0);
            std::string completionLabel =
                label + ", completion killed after event " + std::to_string(RunKilledAfter(OrdinaryCall, killedAt));
            STORE_CHECK(keepAndChangeShare(completionLabel) == 0);
            STORE_CHECK(OrdinaryCall() == 0 && access(kAccountRenameRecord, F_OK) != 0);
            STORE_CHECK(keep(completionLabel + ", completed") == 0);
          }
        }
        Spill("/tmp/sweep/moments", std::to_string(moments));
        return 0;
      },
      kLongRun);
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  int moments = std::stoi(root_.readFile("/tmp/sweep/moments"));
  int aliceUid = std::stoi(root_.readFile("/tmp/sweep/uid"));
  std::string sweep = root_.hostPath("/tmp/sweep").string();
  std::string testparm = "cd " + ShellQuoted(sweep) + " && ls -d [0-9]* | xargs -P 8 -I{} sh -c " +
                         "'testparm -s {}/smb.conf >{}/testparm 2>/dev/null'";
  ASSERT_EQ(system(testparm.c_str()), 0);
  int completed = 0, renamed = 0;
  for (int i = 0; i < moments; ++i) {
    std::string folder = "/tmp/sweep/" + std::to_string(i);
    std::string label = root_.readFile(folder + "/label");
    std::string user = NameOfId(root_.readFile(folder + "/passwd"), aliceUid);
    if (user.empty() && c.uidAfter != 0) user = NameOfId(root_.readFile(folder + "/passwd"), c.uidAfter);
    std::string groups = root_.readFile(folder + "/group");
    std::string group = NameOfId(groups, kStaffGid);
    std::string output = root_.readFile(folder + "/testparm");
    std::set<std::string> denied = ShareList(output, "docs", "invalid users");
    SCOPED_TRACE(label);
    ASSERT_TRUE(user == c.userBefore || user == c.userAfter) << user;
    ASSERT_TRUE(group == c.groupBefore || group == c.groupAfter) << group;
    EXPECT_TRUE(denied.count(user) == 1 && denied.count("@" + group) == 1) << user << ", @" << group << "\n" << output;
    // The write list may lag behind the rename, never grant more.
    std::set<std::string> writers = ShareList(output, "docs", "write list");
    for (const std::string &writer : writers)
      EXPECT_TRUE(writer == c.userBefore || writer == c.userAfter || writer == "bob") << writer << "\n" << output;
    EXPECT_EQ(Members(groups, kStaffGid).count(user), 1u) << groups;
    std::string chroot = root_.readFile(folder + "/ftpchroot.conf");
    EXPECT_NE(("\n" + chroot).find("\n" + user + "\n"), std::string::npos) << chroot;
    if (label.size() < 10 || label.substr(label.size() - 9) != "completed") continue;
    // Done or not done as a whole: the kill may have come before the
    // rename was recorded.
    ++completed;
    renamed += user == c.userAfter && group == c.groupAfter;
    EXPECT_EQ(denied, (std::set<std::string>{user, "@" + group})) << output;
    EXPECT_EQ(writers, (std::set<std::string>{user, "bob"})) << output;
    EXPECT_EQ(Members(groups, kStaffGid), (std::set<std::string>{user, "bob"})) << groups;
    std::string pwck = "pwck -r -q --badname " + ShellQuoted(root_.hostPath(folder + "/passwd").string()) + " " +
                       ShellQuoted(root_.hostPath(folder + "/shadow").string()) + " >/dev/null 2>&1";
    EXPECT_EQ(system(pwck.c_str()), 0);
  }
  EXPECT_GT(completed, 1);
  EXPECT_GT(renamed, completed / 2);
  EXPECT_TRUE(GrpckComplaints(root_).empty());
}

INSTANTIATE_TEST_SUITE_P(Renames, KilledRenameAndCompletion, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
