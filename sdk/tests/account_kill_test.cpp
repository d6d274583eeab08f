// A process killed at a random moment of a user rename (with its
// propagation into the groups, the shares, the chroot list, the backup
// account and the home), a group rename or a group change: every file it
// rewrites is left as it was before that change or as it is after it (or,
// for a list that denies or confines, as before with the new names beside
// the old), whole, and the home folder has one name or the other. The check
// itself is shown to refuse an account file holding both names.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "../account_rename_record.h"
#include "read_whole_file.h"
#include "store_body.h"
#include "account_calls.h"
#include "velt/account.h"
#include "velt/ftp.h"
#include "velt/group.h"

namespace {

using approot::ApplianceRoot;

constexpr const char *kHomes = "/var/services/homes/";

// Every file a user or group change may rewrite.
const char *const kFiles[] = {"/etc/passwd",
                              "/etc/shadow",
                              "/etc/veltuser.conf",
                              "/usr/velt/etc/private/smbpasswd",
                              "/etc/group",
                              "/etc/group_desc",
                              "/usr/velt/etc/smb.conf",
                              VELT_FTP_CHROOT_LIST,
                              "/etc/rsyncd.conf",
                              "/etc/rsyncd.secrets",
                              VELT_AFPD_CONF};

void Spill(const char *path, const std::string &text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// The files' texts; the change stamps of the Samba password records
// ("LCT-" and eight hexadecimal digits, the time of the write) masked, so
// that two writes of one state compare equal.
std::vector<std::string> SlurpAll() {
  std::vector<std::string> texts;
  for (const char *path : kFiles) {
    std::string text = ReadWholeFileOrEmpty(path);
    for (size_t at = 0; (at = text.find(":LCT-", at)) != std::string::npos && at + 13 <= text.size(); at += 13)
      text.replace(at + 5, 8, "********");
    texts.push_back(text);
  }
  return texts;
}

int SetGroup(const char *oldName, const char *name, const char *const *members) {
  VELTGROUP *group = nullptr;
  int result = VELTGroupAlloc2(&group, name, 65536, members) == 0 ? VELTGroupSet(oldName, group) : -1;
  VELTGroupFree(group);
  return result;
}

struct KillCase {
  const char *name;
  const char *home0, *home1;       // the home folder in either state; nullptr: no home moves
  std::function<int(int)> toggle;  // from the other state into this one; 0 or -1
  // A file the change rewrites twice (a rename into or out of the backup
  // account renames the group members, then moves the user in "smmsp"):
  // killed between the two, each of its lines is the old or the new one.
  const char *twiceWritten;
};

void PrintTo(const KillCase &param, std::ostream *out) { *out << param.name; }

const char *const kStaffBefore[] = {"user0000", "user0010", nullptr};
const char *const kStaffAfter[] = {"user0010", "admin", "o.brien0006", nullptr};

const KillCase kCases[] = {
    {"UserRename", "user0000", "renamed0000",
     [](int state) { return state ? RenameUser("user0000", "renamed0000") : RenameUser("renamed0000", "user0000"); },
     nullptr},
    {"UserBecomesTheBackupAccount", "user0010", "rsync",
     [](int state) { return state ? RenameUser("user0010", "rsync") : RenameUser("rsync", "user0010"); }, "/etc/group"},
    {"GroupRename", nullptr, nullptr,
     [](int state) {
       return state ? SetGroup("staff", "crew", kStaffBefore) : SetGroup("crew", "staff", kStaffBefore);
     },
     nullptr},
    {"GroupMembers", nullptr, nullptr,
     [](int state) { return SetGroup("staff", "staff", state ? kStaffAfter : kStaffBefore); }, nullptr},
};

class KilledAccountChange : public testing::TestWithParam<KillCase> {
 protected:
  void SetUp() override {
    InstallUserFiles(root_, userfixture::Generate(20, 2, false));
    root_.writeFile("/etc/veltinfo.conf", "runsamba=\"yes\"\ncodepage=\"enu\"\nuserHomeEnable=\"yes\"\n");
    root_.writeFile("/etc/group", "root:x:0:\nusers:x:100:\nsmmsp:x:25:admin\nstaff:x:65536:user0000,user0010\n");
    root_.writeFile("/etc/group_desc", "staff:Staff members\n");
    root_.writeFile("/usr/velt/etc/smb.conf",
                    "[global]\n\tworkgroup = VELTDOM\n\tsecurity = domain\n"
                    "[docs]\n\tpath = /volume1/docs\n\tinvalid users = user0010\n\twrite list = user0000,@staff\n"
                    "\tread list = VELTDOM\\dom0\n");
    root_.writeFile(VELT_FTP_CHROOT_LIST, "user0000\nuser0010\n");
    root_.writeFile(VELT_AFPD_CONF, "- -tcp -noddp -uamlist uams_guest.so,uams_clrtxt.so -nosavepassword\n");
    root_.writeFile("/etc/rsyncd.conf", "uid = root\nauth users = root\n\n[NetBackup]\n\tpath = /volume1/NetBackup\n");
    root_.writeFile("/etc/rsyncd.secrets", "root:abc|def\n", 0600);
    root_.installStandIn("/usr/velt/etc/rc.d/S84rsyncd.sh");
    root_.makeFolder("/volume1/docs");
    root_.makeFolder("/var/services/homes/user0000");
    root_.makeFolder("/var/services/homes/user0010");
  }
  ApplianceRoot root_;
};

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> all;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    all.push_back(text.substr(start, end - start));
  return all;
}

// Whether text is the old or the new text, or, for a file written twice by
// the change, the old or the new text line by line.
bool OldOrNew(const std::string &text, const std::string &before, const std::string &after, bool twice) {
  if (text == before || text == after) return true;
  if (!twice || text.empty() || text.back() != '\n') return false;
  std::vector<std::string> lines = Lines(text), old = Lines(before), changed = Lines(after);
  if (lines.size() != old.size() || old.size() != changed.size()) return false;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] != old[i] && lines[i] != changed[i]) return false;
  return true;
}

// Whether text is the old text with new names written beside the old ones,
// as a rename writes the lists that deny or confine before the account
// files change, and only there: in smb.conf a share's "invalid users", in
// "/etc/group" a member list, with entries appended and every other line
// the old one; the FTP chroot list (one name a line) the old lines followed
// by lines of the new text. The account files hold the old or the new line
// of each account, whole, never both.
bool NewNamesBesideOld(const std::string &path, const std::string &text, const std::string &before,
                       const std::string &after) {
  std::vector<std::string> lines = Lines(text), old = Lines(before), changed = Lines(after);
  if (text.empty() || text.back() != '\n' || lines.size() < old.size()) return false;
  if (path == VELT_FTP_CHROOT_LIST) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (i < old.size() ? lines[i] != old[i] : std::find(changed.begin(), changed.end(), lines[i]) == changed.end())
        return false;
    return true;
  }
  bool conf = path == "/usr/velt/etc/smb.conf", groups = path == "/etc/group";
  if ((!conf && !groups) || lines.size() != old.size()) return false;
  for (size_t i = 0; i < old.size(); ++i) {
    const std::string &was = old[i];
    if (lines[i] == was) continue;
    if (lines[i].rfind(was, 0) != 0) return false;
    std::string appended = lines[i].substr(was.size());
    size_t key = was.find_first_not_of(" \t");
    bool denies = conf && key != std::string::npos && was.compare(key, 13, "invalid users") == 0 && appended[0] == ',';
    bool members = groups && std::count(was.begin(), was.end(), ':') == 3 && appended.find(':') == std::string::npos &&
                   (was.back() == ':' || appended[0] == ',');
    if (!denies && !members) return false;
  }
  return true;
}

// Whether a file a killed change left is one that the change may leave.
bool MayBeLeft(const std::string &path, const std::string &text, const std::string &before, const std::string &after,
               bool twice) {
  return OldOrNew(text, before, after, twice) || NewNamesBesideOld(path, text, before, after);
}

TEST(KilledAccountChangeCheck, AcceptsBothNamesOnlyInTheListsThatDenyOrConfine) {
  const std::string alice = "alice:x:1500:100::/var/services/homes/alice:/bin/csh\n",
                    carol = "carol:x:1500:100::/var/services/homes/carol:/bin/csh\n",
                    root = "root:x:0:0::/root:/bin/sh\n";
  const std::string conf = "[docs]\n\tinvalid users=nobody,alice,nobody\n\twrite list=nobody,alice,nobody\n";
  const struct {
    const char *path;
    std::string text, before, after;
    bool accepted;
  } cases[] = {
      {"/etc/passwd", root + alice, root + alice, root + carol, true},
      {"/etc/passwd", root + carol, root + alice, root + carol, true},
      {"/etc/passwd", root + alice + carol, root + alice, root + carol, false},
      {"/etc/passwd", carol + alice, alice, carol, false},
      {"/etc/shadow", "alice:h:1:0:99999:7:::\ncarol:h:1:0:99999:7:::\n", "alice:h:1:0:99999:7:::\n",
       "carol:h:1:0:99999:7:::\n", false},
      {"/etc/group", "staff:x:65536:alice,bob,carol\n", "staff:x:65536:alice,bob\n", "staff:x:65536:carol,bob\n", true},
      {"/etc/group", "staff:x:65536:carol\n", "staff:x:65536:\n", "staff:x:65536:carol\n", true},
      {"/etc/group", "staff:x:65536:alice\ncrew:x:65536:alice\n", "staff:x:65536:alice\n", "crew:x:65536:alice\n",
       false},
      {"/etc/group", "staff:x:65536:alice,carol:x\n", "staff:x:65536:alice\n", "staff:x:65536:carol\n", false},
      {"/usr/velt/etc/smb.conf",
       "[docs]\n\tinvalid users=nobody,alice,nobody,carol\n\twrite list=nobody,alice,nobody\n", conf,
       "[docs]\n\tinvalid users=nobody,carol,nobody\n\twrite list=nobody,carol,nobody\n", true},
      {"/usr/velt/etc/smb.conf",
       "[docs]\n\tinvalid users=nobody,alice,nobody\n\twrite list=nobody,alice,nobody,carol\n", conf,
       "[docs]\n\tinvalid users=nobody,carol,nobody\n\twrite list=nobody,carol,nobody\n", false},
      {VELT_FTP_CHROOT_LIST, "alice\ncarol\n", "alice\n", "carol\n", true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(MayBeLeft(c.path, c.text, c.before, c.after, false), c.accepted) << c.path << ":\n" << c.text;
}

// 1 when exactly one of the two homes exists (or none moves).
bool OneHome(const KillCase &c) {
  if (c.home0 == nullptr) return true;
  bool first = access((std::string(kHomes) + c.home0).c_str(), F_OK) == 0;
  bool second = access((std::string(kHomes) + c.home1).c_str(), F_OK) == 0;
  return first != second;
}

TEST_P(KilledAccountChange, LeavesEveryFileOldOrNewAndWhole) {
  const KillCase &c = GetParam();
  auto result = root_.runBody([&c] {
    // Both states as the calls write them.
    STORE_CHECK(c.toggle(1) == 0);
    std::vector<std::string> after = SlurpAll();
    STORE_CHECK(c.toggle(0) == 0);
    std::vector<std::string> before = SlurpAll(), beforeFiles;
    for (const char *path : kFiles) beforeFiles.push_back(ReadWholeFileOrEmpty(path));
    STORE_CHECK(before != after);
    // The old state again, with no store (each round builds them afresh).
    auto reset = [&c, &beforeFiles] {
      for (size_t i = 0; i < std::size(kFiles); ++i) Spill(kFiles[i], beforeFiles[i]);
      system("rm -rf /tmp/.db.* /var/services/homes/*");
      unlink(kAccountRenameRecord);  // a killed round's renames are no part of the old state
      if (c.home0 != nullptr) mkdir((std::string(kHomes) + c.home0).c_str(), 0755);
    };
    // Each round makes the change once from the old state and kills it at a
    // random moment of a window as long as the change took once here; the
    // window widens while the kill comes before any file changed (slower
    // under load) and narrows while it comes after the change completed.
    reset();
    auto started = std::chrono::steady_clock::now();
    STORE_CHECK(c.toggle(1) == 0);
    auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    int window = std::max(static_cast<int>(took.count()), 1000), changed = 0, rounds = 0;
    std::mt19937 random(std::random_device{}());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while ((rounds < 12 || changed < 4) && std::chrono::steady_clock::now() < deadline) {
      ++rounds;
      reset();
      // The writer leads a process group of its own, so that the kill also
      // ends the programs it runs (the home folder's "mv").
      pid_t child = fork();
      if (child == 0) {
        setpgid(0, 0);
        c.toggle(1);
        for (;;) pause();
      }
      setpgid(child, child);
      usleep(std::uniform_int_distribution<int>(0, window)(random));
      kill(-child, SIGKILL);
      waitpid(child, nullptr, 0);
      std::vector<std::string> now = SlurpAll();
      for (size_t i = 0; i < now.size(); ++i) {
        bool twice = c.twiceWritten != nullptr && strcmp(c.twiceWritten, kFiles[i]) == 0;
        if (!MayBeLeft(kFiles[i], now[i], before[i], after[i], twice)) {
          fprintf(stderr, "round %d left %s:\n%s\n", rounds, kFiles[i], now[i].c_str());
          return 1;
        }
      }
      STORE_CHECK(OneHome(c));
      if (now == before) {
        window = std::min(window * 3 / 2, 3000000);
      } else {
        ++changed;
        if (now == after) window = std::max(window * 2 / 3, 1000);
      }
    }
    STORE_CHECK(changed >= 4);
    return 0;
  });
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
}

INSTANTIATE_TEST_SUITE_P(Changes, KilledAccountChange, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
