// A user change carried into every file that names the user: the four user
// files, the groups, the shares of the Samba configuration, the FTP chroot
// list, the home folder, the AFP guest module and the network-backup
// account, and the signals to the system event daemon and the download
// scheduler. Samba's testparm, pwck and grpck read what was written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "account_calls.h"
#include "store_body.h"
#include "testparm_report.h"
#include "velt/account.h"
#include "velt/ftp.h"
#include "velt/group.h"
#include "velt/rsync.h"
#include "vlib/str.h"

namespace {

using approot::ApplianceRoot;

constexpr const char *kGroups = "root:x:0:\nusers:x:100:\nsmmsp:x:25:admin,nobody\nstaff:x:65536:user0000,user0010\n";
constexpr const char *kSmbConf =
    "[global]\n\tworkgroup = VELTDOM\n\n[docs]\n\tpath = /volume1/docs\n\tinvalid users = user0010\n"
    "\twrite list = user0000,@staff\n\tread list = user0000\n";
constexpr const char *kAfpdConf = "- -tcp -noddp -uamlist uams_guest.so,uams_clrtxt.so -nosavepassword\n";
constexpr const char *kRsyncScript = "/usr/velt/etc/rc.d/S84rsyncd.sh";

bool HasLine(const std::string &text, const std::string &prefix) {
  return text.rfind(prefix, 0) == 0 || text.find("\n" + prefix) != std::string::npos;
}

// A process standing in for a daemon: its pid file under its name, and
// every signal 10 or 47 it gets appended to "/tmp/<name>.signals".
pid_t StartRecordingDaemon(const std::string &name, const std::string &pidFile) {
  pid_t child = fork();
  if (child == 0) {
    prctl(PR_SET_NAME, name.c_str());
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, 10);
    sigaddset(&set, 47);
    sigaddset(&set, SIGTERM);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    for (;;) {
      int got = sigwaitinfo(&set, nullptr);
      if (got == SIGTERM) _exit(0);
      FILE *log = fopen(("/tmp/" + name + ".signals").c_str(), "a");
      if (log != nullptr) {
        fprintf(log, "%d\n", got);
        fclose(log);
      }
    }
  }
  FILE *file = fopen(pidFile.c_str(), "w");
  fprintf(file, "%d\n", child);
  fclose(file);
  return child;
}

class AccountRename : public testing::Test {
 protected:
  void SetUp() override {
    files_ = userfixture::Generate(20, 2, false);
    InstallUserFiles(root_, files_);
    root_.writeFile("/etc.defaults/veltinfo.conf", "guestsupport=\"yes\"\nsupport_download=\"yes\"\n");
    root_.writeFile("/etc/veltinfo.conf", files_.veltinfo + "userHomeEnable=\"yes\"\n");
    root_.writeFile("/etc/group", kGroups);
    root_.writeFile("/etc/group_desc", "staff:Staff members\n");
    root_.writeFile("/usr/velt/etc/smb.conf", kSmbConf);
    root_.writeFile(VELT_FTP_CHROOT_LIST, "user0000\nuser0010\n");
    root_.writeFile(VELT_AFPD_CONF, kAfpdConf);
    root_.writeFile("/etc/rsyncd.conf", "uid = root\nauth users = root\n\n[NetBackup]\n\tpath = /volume1/NetBackup\n");
    root_.writeFile("/etc/rsyncd.secrets", "root:abc|def\n", 0600);
    root_.installStandIn(kRsyncScript);
    root_.makeFolder("/var/services/homes/user0000");
    root_.makeFolder("/volume1/docs");
  }
  // Runs change with both daemons standing by; the signals they got.
  std::string RunChange(const std::function<int()> &change) {
    auto result = root_.runBody([&] {
      pid_t qirmd = StartRecordingDaemon("qirmd", "/var/run/qirmd.pid");
      pid_t scheduler = StartRecordingDaemon("scheduler", "/var/run/scheduler.pid");
      int failed = change();
      usleep(100000);
      kill(qirmd, SIGTERM);
      kill(scheduler, SIGTERM);
      waitpid(qirmd, nullptr, 0);
      waitpid(scheduler, nullptr, 0);
      return failed;
    });
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    return root_.readFileIfExists("/tmp/qirmd.signals").value_or("") + "|" +
           root_.readFileIfExists("/tmp/scheduler.signals").value_or("");
  }
  void ExpectRealReadersAccept() {
    std::string pwck = "pwck -r -q --badname " + ShellQuoted(root_.hostPath("/etc/passwd").string()) + " " +
                       ShellQuoted(root_.hostPath("/etc/shadow").string()) + " >/dev/null 2>&1";
    EXPECT_EQ(system(pwck.c_str()), 0) << root_.readFile("/etc/passwd");
    EXPECT_EQ(GrpckComplaints(root_), std::vector<std::string>{}) << root_.readFile("/etc/group");
    std::string testparm =
        "testparm -s " + ShellQuoted(root_.hostPath("/usr/velt/etc/smb.conf").string()) + " >/dev/null 2>&1";
    EXPECT_EQ(system(testparm.c_str()), 0) << root_.readFile("/usr/velt/etc/smb.conf");
  }
  ApplianceRoot root_;
  userfixture::Files files_;
};

// Renames a user whose stored record is read first (its hash kept).
int Rename(const char *oldName, const char *newName) {
  VELTUSER *user = nullptr;
  STORE_CHECK(VELTUserGet(oldName, &user) == 0);
  user->szName = const_cast<char *>(newName);
  int result = VELTUserSet(oldName, user);
  VELTUserFree(user);
  STORE_CHECK(result == 0);
  return 0;
}

TEST_F(AccountRename, ALetterCaseRenameReachesEveryFile) {
  std::string signals = RunChange([] { return Rename("user0000", "User0000"); });
  EXPECT_EQ(signals, "47\n|10\n");
  UserFileTexts texts = ReadUserFiles(root_);
  for (const std::string *text : {&texts.passwd, &texts.shadow, &texts.settings, &texts.smbpasswd}) {
    EXPECT_TRUE(HasLine(*text, "User0000:")) << *text;
    EXPECT_FALSE(HasLine(*text, "user0000:")) << *text;
  }
  EXPECT_NE(texts.passwd.find(":/var/services/homes/User0000:"), std::string::npos);
  EXPECT_TRUE(HasLine(root_.readFile("/etc/group"), "staff:x:65536:User0000,user0010\n"))
      << root_.readFile("/etc/group");
  std::string smbConf = root_.readFile("/usr/velt/etc/smb.conf");
  EXPECT_EQ(smbConf.find("user0000"), std::string::npos) << smbConf;
  EXPECT_NE(smbConf.find("User0000"), std::string::npos) << smbConf;
  EXPECT_EQ(root_.readFile(VELT_FTP_CHROOT_LIST), "user0010\nUser0000\n");
  EXPECT_TRUE(root_.exists("/var/services/homes/User0000"));
  EXPECT_FALSE(root_.exists("/var/services/homes/user0000"));
  EXPECT_EQ(root_.readFile(VELT_AFPD_CONF), kAfpdConf);
  ExpectRealReadersAccept();
}

TEST_F(AccountRename, AGroupMemberAndShareListFollowAnOrdinaryRename) {
  RunChange([] { return Rename("user0010", "renamed0010"); });
  EXPECT_TRUE(HasLine(root_.readFile("/etc/group"), "staff:x:65536:user0000,renamed0010\n"))
      << root_.readFile("/etc/group");
  std::string smbConf = root_.readFile("/usr/velt/etc/smb.conf");
  EXPECT_EQ(smbConf.find("user0010"), std::string::npos) << smbConf;
  EXPECT_NE(smbConf.find("renamed0010"), std::string::npos) << smbConf;
  EXPECT_EQ(root_.readFile(VELT_FTP_CHROOT_LIST), "user0000\nrenamed0010\n");
  ExpectRealReadersAccept();
}

TEST_F(AccountRename, ARenameOntoAnExistingHomeLeavesBothFolders) {
  root_.makeFolder("/var/services/homes/taken");
  root_.writeFile("/var/services/homes/taken/file", "kept");
  RunChange([] { return Rename("user0000", "taken"); });
  EXPECT_TRUE(root_.exists("/var/services/homes/user0000"));
  EXPECT_EQ(root_.readFile("/var/services/homes/taken/file"), "kept");
  EXPECT_FALSE(root_.exists("/var/services/homes/taken/user0000"));
}

// The members of a group line of "/etc/group", "" when there is none.
std::string MembersOf(const std::string &groups, const std::string &name) {
  size_t at = groups.rfind(name + ":", 0) == 0 ? 0 : groups.find("\n" + name + ":");
  if (at == std::string::npos) return "";
  if (at != 0) ++at;
  std::string line = groups.substr(at, groups.find('\n', at) - at);
  return line.substr(line.rfind(':') + 1);
}

bool IsMember(const std::string &members, const std::string &name) {
  return ("," + members + ",").find("," + name + ",") != std::string::npos;
}

TEST_F(AccountRename, AUserBecomingRsyncAndBackMovesTheBackupAccountAndSmmsp) {
  RunChange([] { return Rename("user0010", "rsync"); });
  std::string smmsp = MembersOf(root_.readFile("/etc/group"), "smmsp");
  EXPECT_TRUE(IsMember(smmsp, "rsync") && IsMember(smmsp, "admin")) << smmsp;
  EXPECT_NE(root_.readFile("/etc/rsyncd.conf").find("auth users = root,rsync"), std::string::npos)
      << root_.readFile("/etc/rsyncd.conf");
  EXPECT_TRUE(HasLine(root_.readFile("/etc/rsyncd.secrets"), "rsync:")) << root_.readFile("/etc/rsyncd.secrets");

  RunChange([] { return Rename("rsync", "user0010"); });
  smmsp = MembersOf(root_.readFile("/etc/group"), "smmsp");
  EXPECT_TRUE(!IsMember(smmsp, "rsync") && IsMember(smmsp, "admin")) << smmsp;
  EXPECT_EQ(root_.readFile("/etc/rsyncd.conf").find("rsync,"), std::string::npos);
  EXPECT_FALSE(HasLine(root_.readFile("/etc/rsyncd.secrets"), "rsync:"));
  ExpectRealReadersAccept();
}

// A renamed user's name follows in every group that names the user,
// whatever its gid (a name left behind keeps a denial or a right for the
// next account of that name), in the call and in the completion of a call
// killed once it recorded the rename; "users" and "smmsp" stay as they are.
TEST_F(AccountRename, GroupsOfAnyGidFollowARename) {
  struct Case {
    const char *name;
    std::function<int()> rename;
  };
  const Case cases[] = {
      {"InTheCall", [] { return Rename("user0000", "renamed0000"); }},
      {"InTheCompletion",
       [] {
         FILE *record = fopen("/etc/veltaccount.rename", "w");
         STORE_CHECK(record != nullptr && fputs("user\tuser0000\trenamed0000\n", record) >= 0 && fclose(record) == 0);
         VELTUSER *user = nullptr;
         STORE_CHECK(VELTUserGet("user0010", &user) == 0);
         user->szDesc = const_cast<char *>("changed");
         int result = VELTUserSet("user0010", user);
         VELTUserFree(user);
         return result;
       }},
  };
  for (const Case &c : cases) {
    InstallUserFiles(root_, files_);
    root_.writeFile("/etc/group", kGroups);
    RunChange([&c] {
      const char *const members[] = {"user0000", "user0010", nullptr};
      VELTGROUP *team = nullptr, *staff = nullptr;
      STORE_CHECK(VELTGroupAlloc2(&team, "team", 2000, members) == 0 && VELTGroupSet(nullptr, team) == 0);
      STORE_CHECK(VELTGroupGet("staff", &staff) == 0);
      staff->gid = 100;
      STORE_CHECK(VELTGroupSet("staff", staff) == 0);
      VELTGroupFree(team);
      VELTGroupFree(staff);
      return c.rename();
    });
    std::string groups = root_.readFile("/etc/group");
    for (const char *line : {"team:x:2000:renamed0000,user0010\n", "staff:x:100:renamed0000,user0010\n",
                             "smmsp:x:25:admin\n", "users:x:100:\n"})
      EXPECT_TRUE(HasLine(groups, line)) << c.name << ": " << line << groups;
    EXPECT_FALSE(root_.exists("/etc/veltaccount.rename")) << c.name;
    ExpectRealReadersAccept();
  }
}

TEST_F(AccountRename, TheGuestsPasswordSwitchesTheAfpGuestModule) {
  struct Case {
    const char *password;
    const char *module;
  };
  for (const Case &c : {Case{"secret", "uams_noguest.so"}, Case{"", "uams_guest.so"}}) {
    RunChange([&c] {
      VELTUSER *guest = nullptr;
      STORE_CHECK(VELTUserGet("guest", &guest) == 0);
      guest->szPasswd = const_cast<char *>(c.password);
      int result = VELTUserSet("guest", guest);
      VELTUserFree(guest);
      STORE_CHECK(result == 0);
      return 0;
    });
    std::string afpd = root_.readFile(VELT_AFPD_CONF);
    EXPECT_NE(afpd.find(std::string("-uamlist ") + c.module + ","), std::string::npos) << afpd;
    EXPECT_FALSE(root_.exists(VELT_AFPD_CONF_TMP));
  }
}

// The names testparm shows in the first "invalid users" (but "nobody").
std::set<std::string> InvalidUsers(const std::string &testparmOutput) {
  size_t start = testparmOutput.find("\tinvalid users = ");
  if (start == std::string::npos) return {};
  start += 17;
  std::istringstream entries(testparmOutput.substr(start, testparmOutput.find('\n', start) - start));
  std::set<std::string> names;
  for (std::string name; entries >> name;)
    if (name != "nobody") names.insert(name);
  return names;
}

TEST_F(AccountRename, SetManyAppliesWhatItCanAndReportsTheRest) {
  struct Case {
    const char *name;
    std::vector<std::pair<const char *, const char *>> records;  // old name (nullptr: new), new name
    int result;
    std::vector<const char *> present, absent;  // passwd names after the call
    const char *denied;                         // the share's "invalid users" after the call
  };
  // A call never takes a name it renames away nor renames away a name it
  // gives: such a record is refused as a name taken, so that no account
  // ends up with another's name or rights.
  const Case cases[] = {
      {"TakenNameFailsOnlyItsRecord",
       {{"user0000", "user0010"}, {"o.brien0006", "obrien"}},
       0,
       {"user0000", "user0010", "obrien"},
       {"o.brien0006"},
       "user0010"},
      {"SecondRenameOfOneOldNameIsRefused",
       {{"user0000", "first"}, {"user0000", "second"}},
       0,
       {"first"},
       {"second", "user0000"},
       "user0010"},
      {"NothingApplied", {{"stranger", "x"}}, -1, {"user0000"}, {"x"}, "user0010"},
      {"NewUserGetsAUid", {{nullptr, "newcomer"}}, 0, {"newcomer"}, {}, "user0010"},
      {"ChainedRenameIsRefused",
       {{"user0010", "alicia"}, {"user0000", "user0010"}},
       0,
       {"alicia", "user0000"},
       {"user0010"},
       "alicia"},
      {"NewUserUnderARenamedAwayNameIsRefused",
       {{"user0010", "alicia"}, {nullptr, "user0010"}},
       0,
       {"alicia"},
       {"user0010"},
       "alicia"},
      {"SwapThroughATemporaryNameStopsAtTheFirstStep",
       {{"user0010", "tmp"}, {"user0000", "user0010"}, {"tmp", "user0000"}},
       0,
       {"tmp", "user0000"},
       {"user0010"},
       "tmp"},
  };
  for (const Case &c : cases) {
    InstallUserFiles(root_, files_);
    root_.writeFile("/etc/group", kGroups);
    root_.writeFile("/usr/velt/etc/smb.conf", kSmbConf);
    RunChange([&c] {
      std::vector<const char *> oldNames;
      std::vector<VELTUSER *> users;
      for (const auto &[oldName, newName] : c.records) {
        VELTUSER *user = nullptr;
        if (oldName == nullptr || VELTUserGet(oldName, &user) != 0)
          VELTUserAlloc(&user, newName, "password", -1, -1, "", "", "", -1, 0, "", 0);
        user->szName = const_cast<char *>(newName);
        oldNames.push_back(oldName);
        users.push_back(user);
      }
      int result = VELTUserSetMany(oldNames.data(), users.data(), static_cast<int>(users.size()));
      for (size_t i = 0; i < users.size(); ++i) {
        if (c.records[i].first == nullptr && c.present.front() == std::string(c.records[i].second))
          STORE_CHECK(users[i]->uid >= VELT_USER_UID_FIRST && users[i]->gid == 100);
        VELTUserFree(users[i]);
      }
      STORE_CHECK(result == c.result);
      return 0;
    });
    std::string passwd = root_.readFile("/etc/passwd");
    for (const char *name : c.present) EXPECT_TRUE(HasLine(passwd, std::string(name) + ":")) << c.name << " " << name;
    for (const char *name : c.absent) EXPECT_FALSE(HasLine(passwd, std::string(name) + ":")) << c.name << " " << name;
    std::set<std::string> names;
    for (size_t at = 0; at < passwd.size(); at = passwd.find('\n', at) + 1)
      EXPECT_TRUE(names.insert(passwd.substr(at, passwd.find(':', at) - at)).second) << c.name << "\n" << passwd;
    TestparmReport report = RunTestparm(root_);
    EXPECT_EQ(InvalidUsers(report.output), std::set<std::string>{c.denied}) << c.name << "\n" << report.output;
    ExpectRealReadersAccept();
  }
}

// A rename record that no call of ours wrote, or that was damaged: only its
// lines that pass the checks a call makes are carried out, and the record
// is moved aside, where only root may read it.
TEST_F(AccountRename, RecordLinesThatFailTheCallsChecksAreSetAside) {
  struct Case {
    const char *name;
    const char *record;
    std::vector<const char *> present, absent;  // passwd names after the next call
  };
  const Case cases[] = {
      {"NewNameOfAnotherAccount", "user\tuser0000\tuser0010\n", {"user0000", "user0010"}, {}},
      {"SystemAccountRenamed", "user\troot\tboss\n", {"root"}, {"boss"}},
      {"RenamedToASystemAccount", "user\tuser0000\troot\n", {"user0000", "root"}, {}},
      {"NotARename", "x:0:0\n", {"user0000", "root"}, {"x"}},
      {"NameWithACarriageReturn", "user\tuser0000\tnewname\r\n", {"user0000"}, {"newname"}},
      {"UnknownKind", "host\tuser0000\tnewname\n", {"user0000"}, {"newname"}},
      {"GoodLineBesideABadOne",
       "user\tuser0000\trenamed\nuser\troot\tboss\n",
       {"renamed", "root"},
       {"user0000", "boss"}},
  };
  for (const Case &c : cases) {
    InstallUserFiles(root_, files_);
    root_.writeFile("/etc/group", kGroups);
    root_.writeFile("/usr/velt/etc/smb.conf", kSmbConf);
    root_.writeFile("/etc/veltaccount.rename", c.record, 0644);
    RunChange([] {
      VELTUSER *user = nullptr;
      STORE_CHECK(VELTUserGet("user0010", &user) == 0);
      user->szDesc = const_cast<char *>("changed");
      int result = VELTUserSet("user0010", user);
      VELTUserFree(user);
      STORE_CHECK(result == 0);
      return 0;
    });
    std::string passwd = root_.readFile("/etc/passwd");
    for (const char *name : c.present) EXPECT_TRUE(HasLine(passwd, std::string(name) + ":")) << c.name << " " << name;
    for (const char *name : c.absent) EXPECT_FALSE(HasLine(passwd, std::string(name) + ":")) << c.name << " " << name;
    EXPECT_NE(passwd.find(":changed:"), std::string::npos) << c.name;
    EXPECT_FALSE(root_.exists("/etc/veltaccount.rename")) << c.name;
    EXPECT_EQ(root_.readFileIfExists("/etc/veltaccount.rename.refused").value_or(""), c.record) << c.name;
    struct stat aside {};
    EXPECT_EQ(stat(root_.hostPath("/etc/veltaccount.rename.refused").c_str(), &aside), 0) << c.name;
    EXPECT_EQ(aside.st_mode & 07777, 0600u) << c.name;
    EXPECT_EQ(aside.st_uid, 0u) << c.name;
    ExpectRealReadersAccept();
    root_.remove("/etc/veltaccount.rename.refused");
  }
}

// What a refused record line logs is the line with its control bytes
// escaped, cut after 256 bytes: a terminal that shows the log runs none of
// its bytes, and a long line cannot flood it.
TEST_F(AccountRename, RefusedRecordLinesAreLoggedEscapedAndCut) {
  const std::string longName(70000, 'a');
  root_.writeFile("/etc/veltaccount.rename", "user\tal\x1B[2Jice\x07\tnewname\nuser\t" + longName + "\tb\n", 0644);
  RunChange([] { return DescribeUser("user0010", "changed"); });
  std::vector<std::string> logged;
  for (const std::string &message : root_.syslogMessages()) {
    if (message.find("a line of the rename record is not carried out") == std::string::npos) continue;
    EXPECT_EQ(message.find_first_of("\x1B\x07\t"), std::string::npos) << message;
    EXPECT_LT(message.size(), 400u) << message.substr(0, 400);
    logged.push_back(message);
  }
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_NE(logged[0].find("user\\x09al\\x1B[2Jice\\x07\\x09newname"), std::string::npos) << logged[0];
  EXPECT_NE(logged[1].find("user\\x09" + std::string(248, 'a') + "... ("), std::string::npos) << logged[1];
  ExpectRealReadersAccept();
}

int AddGroup(const char *name) {
  const char *const members[] = {nullptr};
  VELTGROUP *group = nullptr;
  int result = VELTGroupAlloc2(&group, name, -1, members) == 0 ? VELTGroupSet(nullptr, group) : -1;
  VELTGroupFree(group);
  return result;
}

int SetGroupName(const char *stored, const char *newName) {
  VELTGROUP *group = nullptr;
  if (VELTGroupGet(stored, &group) != 0) return -1;
  group->szName = const_cast<char *>(newName);
  int result = VELTGroupSet(stored, group);
  VELTGroupFree(group);
  return result;
}

// Two new users in one call.
int AddUsers(const char *first, const char *second) {
  VELTUSER *users[2] = {};
  const char *oldNames[2] = {};
  int result = -1;
  if (VELTUserAlloc(&users[0], first, "password", -1, -1, "", nullptr, nullptr, -1, 0, "", 0) == 0 &&
      VELTUserAlloc(&users[1], second, "password", -1, -1, "", nullptr, nullptr, -1, 0, "", 0) == 0)
    result = VELTUserSetMany(oldNames, users, 2);
  VELTUserFree(users[0]);
  VELTUserFree(users[1]);
  return result;
}

// Samba's reader folds a run of blanks in a list into one blank, inside
// quotes too: "eve  x" would be denied or allowed as "eve x", another
// account. So no user or group is given such a name, neither new nor by a
// rename, and a refused call changes no file.
TEST_F(AccountRename, NoAccountIsGivenANameWithARunOfBlanks) {
  struct Case {
    const char *name;
    const char *refusedName;
    std::function<int()> call;
    int result;  // of the call, whose code is the rule's
    VLIBERRCODE code;
  };
  const Case cases[] = {
      {"NewUser", "eve  x", [] { return CreateUser("eve  x"); }, -1, VLIB_ERR_BAD_USER_NAME},
      {"UserRenamed", "user  0010", [] { return RenameUser("user0010", "user  0010"); }, -1, VLIB_ERR_BAD_USER_NAME},
      {"UserOfOneBlankRenamedToTwo", "anna  maria0004", [] { return RenameUser("anna maria0004", "anna  maria0004"); },
       -1, VLIB_ERR_BAD_USER_NAME},
      {"NewUserBesideAnotherOfTheCall", "eve   x", [] { return AddUsers("carol", "eve   x"); }, 0,
       VLIB_ERR_BAD_USER_NAME},
      {"NewGroup", "my  team", [] { return AddGroup("my  team"); }, -1, VLIB_ERR_BAD_GROUP_NAME},
      {"GroupRenamed", "my  crew", [] { return SetGroupName("staff", "my  crew"); }, -1, VLIB_ERR_BAD_GROUP_NAME},
  };
  const char *const kFiles[] = {
      "/etc/passwd", "/etc/shadow",     "/etc/veltuser.conf",     "/usr/velt/etc/private/smbpasswd",
      "/etc/group",  "/etc/group_desc", "/usr/velt/etc/smb.conf", VELT_FTP_CHROOT_LIST};
  for (const Case &c : cases) {
    InstallUserFiles(root_, files_);
    root_.writeFile("/etc/group", kGroups);
    root_.writeFile("/usr/velt/etc/smb.conf", kSmbConf);
    std::map<std::string, std::string> before;
    for (const char *path : kFiles) before[path] = root_.readFile(path);
    RunChange([&c] {
      VLIBErrSetCode(0);
      int result = c.call();
      STORE_CHECK(result == c.result && VLIBErrGet() == c.code);
      return 0;
    });
    for (const char *path : kFiles) {
      std::string text = root_.readFile(path);
      EXPECT_EQ(text.find(c.refusedName), std::string::npos) << c.name << " " << path << "\n" << text;
      if (c.result != 0) {
        EXPECT_EQ(text, before[path]) << c.name << " " << path;
      }
    }
    if (c.result == 0) {
      EXPECT_TRUE(HasLine(root_.readFile("/etc/passwd"), "carol:")) << c.name;
    }
    EXPECT_FALSE(root_.exists("/etc/veltaccount.rename")) << c.name;
    std::vector<std::string> denied = TestparmListEntries(RunTestparm(root_).output, "docs", "invalid users");
    denied.erase(std::remove(denied.begin(), denied.end(), "nobody"), denied.end());
    EXPECT_EQ(denied, std::vector<std::string>{"user0010"}) << c.name;
    ExpectRealReadersAccept();
  }
}

// Writes the user stored under oldKey, or a new user when it is NULL, under
// name through the user store.
int StoreUser(const char *oldKey, const char *name) {
  VELTUSERDB *store = VELTUserDBOpen();
  VELTUSER *user = nullptr;
  int result = -1;
  if (store != nullptr && (oldKey != nullptr ? VELTUserDBGet(store, oldKey, &user)
                                             : VELTUserAlloc(&user, name, "password", 2500, 100, "", nullptr, nullptr,
                                                             -1, 0, "", 0)) == 0) {
    user->szName = const_cast<char *>(name);
    result = VELTUserDBSet(store, oldKey, oldKey != nullptr ? static_cast<int>(strlen(oldKey)) : 0, user);
  }
  VLIBERRCODE code = VLIBErrGet();
  VELTUserFree(user);
  VELTUserDBClose(store);
  VLIBErrSetCode(code);
  return result;
}

// The same for a group without members, through the group store.
int StoreGroup(const char *oldKey, const char *name) {
  VELTGROUPDB *store = VELTGroupDBOpen();
  const char *const members[] = {nullptr};
  VELTGROUP *group = nullptr;
  int result = -1;
  if (store != nullptr && VELTGroupAlloc2(&group, name, 65537, members) == 0)
    result = VELTGroupDBSet(store, oldKey, oldKey != nullptr ? static_cast<int>(strlen(oldKey)) : 0, group);
  VLIBERRCODE code = VLIBErrGet();
  VELTGroupFree(group);
  VELTGroupDBClose(store);
  VLIBErrSetCode(code);
  return result;
}

// Writes both stores out to their files.
int DumpStores() {
  VELTUSERDB *users = VELTUserDBOpen();
  VELTGROUPDB *groups = VELTGroupDBOpen();
  bool dumped = users != nullptr && groups != nullptr && VELTUserDBDump(users) == 0 && VELTGroupDBDump(groups) == 0;
  VELTUserDBClose(users);
  VELTGroupDBClose(groups);
  return dumped ? 0 : -1;
}

// Whether text names the account: a line of its own (as in the FTP chroot
// list), a record line of it, or its home folder.
bool NamesAccount(const std::string &text, const std::string &name) {
  return HasLine(text, name + "\n") || HasLine(text, name + ":") || text.find("/" + name + ":") != std::string::npos;
}

// Names given anew, by a store call as by the calls above them: a run of
// blanks (Samba would read another name), and for a user "." and "..",
// which name no home of their own ("/var/services/homes/.." is the parent
// of every home folder). Each refusal logs one NOTICE line where it is
// made; the stores, dumped after the call, and every file are as before.
TEST_F(AccountRename, NamesNoReaderTakesAsThemselvesAreGivenByNoCall) {
  struct Case {
    const char *name;
    const char *refusedName;
    std::function<int()> call;
    int result;  // of the call, whose code is the rule's
    VLIBERRCODE code;
    const char *logged;  // the NOTICE line, as a regular expression
  };
  const char *const kUserStoreLine = R"(user_db_set\.cpp:[0-9]+ pUser->szName\[)";
  const char *const kGroupStoreLine = R"(group_db_set\.cpp:[0-9]+ group name \[)";
  const char *const kUserSetLine = R"(user_set_many\.cpp:[0-9]+ pUser->szName\[)";
  const Case cases[] = {
      {"StoreNewUser", "eve  x", [] { return StoreUser(nullptr, "eve  x"); }, -1, VLIB_ERR_BAD_USER_NAME,
       kUserStoreLine},
      {"StoreUserRenamed", "user  0010", [] { return StoreUser("USER0010", "user  0010"); }, -1, VLIB_ERR_BAD_USER_NAME,
       kUserStoreLine},
      {"StoreNewGroup", "my  team", [] { return StoreGroup(nullptr, "my  team"); }, -1, VLIB_ERR_BAD_GROUP_NAME,
       kGroupStoreLine},
      {"StoreGroupRenamed", "my  crew", [] { return StoreGroup("STAFF", "my  crew"); }, -1, VLIB_ERR_BAD_GROUP_NAME,
       kGroupStoreLine},
      {"StoreNewUserDot", ".", [] { return StoreUser(nullptr, "."); }, -1, VLIB_ERR_BAD_USER_NAME, kUserStoreLine},
      {"StoreNewUserDotDot", "..", [] { return StoreUser(nullptr, ".."); }, -1, VLIB_ERR_BAD_USER_NAME, kUserStoreLine},
      {"StoreUserRenamedDotDot", "..", [] { return StoreUser("USER0010", ".."); }, -1, VLIB_ERR_BAD_USER_NAME,
       kUserStoreLine},
      {"NewUserDot", ".", [] { return CreateUser("."); }, -1, VLIB_ERR_BAD_USER_NAME, kUserSetLine},
      {"NewUserDotDot", "..", [] { return CreateUser(".."); }, -1, VLIB_ERR_BAD_USER_NAME, kUserSetLine},
      {"UserRenamedDot", ".", [] { return RenameUser("user0010", "."); }, -1, VLIB_ERR_BAD_USER_NAME, kUserSetLine},
      {"UserRenamedDotDot", "..", [] { return RenameUser("user0010", ".."); }, -1, VLIB_ERR_BAD_USER_NAME,
       kUserSetLine},
      {"NewUserDotDotBesideAnotherOfTheCall", "..", [] { return AddUsers("carol", ".."); }, 0, VLIB_ERR_BAD_USER_NAME,
       kUserSetLine},
  };
  const char *const kFiles[] = {
      "/etc/passwd", "/etc/shadow",     "/etc/veltuser.conf",     "/usr/velt/etc/private/smbpasswd",
      "/etc/group",  "/etc/group_desc", "/usr/velt/etc/smb.conf", VELT_FTP_CHROOT_LIST};
  for (const Case &c : cases) {
    InstallUserFiles(root_, files_);
    root_.writeFile("/etc/group", kGroups);
    root_.writeFile("/usr/velt/etc/smb.conf", kSmbConf);
    RunChange(DumpStores);
    std::map<std::string, std::string> before;
    for (const char *path : kFiles) before[path] = root_.readFile(path);
    size_t earlier = root_.syslogDatagrams().size();
    RunChange([&c] {
      VLIBErrSetCode(0);
      int result = c.call();
      VLIBERRCODE code = VLIBErrGet();
      STORE_CHECK(DumpStores() == 0);
      STORE_CHECK(result == c.result && code == c.code);
      return 0;
    });
    // "<PRI>Mmm dd hh:mm:ss TAG: message": 13 is a NOTICE of the user facility.
    std::vector<std::string> refusals, datagrams = root_.syslogDatagrams();
    for (size_t i = earlier; i < datagrams.size(); ++i)
      if (datagrams[i].find(" is BAD.") != std::string::npos) refusals.push_back(datagrams[i]);
    std::string name = std::regex_replace(c.refusedName, std::regex(R"(\.)"), R"(\.)");
    EXPECT_EQ(refusals.size(), 1u) << c.name;
    for (const std::string &refusal : refusals)
      EXPECT_TRUE(std::regex_match(refusal, std::regex("<13>.*: " + std::string(c.logged) + name + R"(\] is BAD\.)")))
          << c.name << " " << refusal;
    for (const char *path : kFiles) {
      std::string text = root_.readFile(path);
      EXPECT_FALSE(NamesAccount(text, c.refusedName)) << c.name << " " << path << "\n" << text;
      if (c.result != 0) {
        EXPECT_EQ(text, before[path]) << c.name << " " << path;
      }
    }
    if (c.result == 0) {
      EXPECT_TRUE(HasLine(root_.readFile("/etc/passwd"), "carol:")) << c.name;
    }
    ExpectRealReadersAccept();
  }
}

// A user an older build named ".." keeps working and can be renamed away:
// its group and share entries and its FTP chroot line follow the rename.
TEST_F(AccountRename, AUserNamedDotDotBeforeStaysUsableAndCanBeRenamedAway) {
  for (const char *path : {"/etc/passwd", "/etc/shadow", "/etc/veltuser.conf", "/usr/velt/etc/private/smbpasswd",
                           "/etc/group", "/usr/velt/etc/smb.conf", VELT_FTP_CHROOT_LIST}) {
    std::string text = root_.readFile(path);
    for (size_t at; (at = text.find("user0010")) != std::string::npos;) text.replace(at, 8, "..");
    root_.writeFile(path, text);
  }
  RunChange([] {
    STORE_CHECK(DescribeUser("..", "changed") == 0);
    STORE_CHECK(RenameUser("..", "dotdot") == 0);
    return 0;
  });
  std::string passwd = root_.readFile("/etc/passwd");
  EXPECT_TRUE(HasLine(passwd, "dotdot:")) << passwd;
  EXPECT_NE(passwd.find(":changed:/var/services/homes/dotdot:"), std::string::npos) << passwd;
  EXPECT_FALSE(NamesAccount(passwd, "..")) << passwd;
  EXPECT_TRUE(HasLine(root_.readFile("/etc/group"), "staff:x:65536:user0000,dotdot\n")) << root_.readFile("/etc/group");
  EXPECT_EQ(root_.readFile(VELT_FTP_CHROOT_LIST), "user0000\ndotdot\n");
  std::vector<std::string> denied = TestparmListEntries(RunTestparm(root_).output, "docs", "invalid users");
  denied.erase(std::remove(denied.begin(), denied.end(), "nobody"), denied.end());
  EXPECT_EQ(denied, std::vector<std::string>{"dotdot"});
  EXPECT_FALSE(root_.exists("/etc/veltaccount.rename"));
  ExpectRealReadersAccept();
}

// A user and a group that an older build named with a run of blanks keep
// working: they can be changed, their group and share entries follow the
// renames of others, and they can be renamed away to a name Samba reads as
// itself.
TEST_F(AccountRename, NamesStoredWithARunOfBlanksStayUsableAndCanBeRenamedAway) {
  for (const char *path : {"/etc/passwd", "/etc/shadow", "/etc/veltuser.conf", "/usr/velt/etc/private/smbpasswd"}) {
    std::string text = root_.readFile(path);
    for (size_t at; (at = text.find("user0010")) != std::string::npos;) text.replace(at, 8, "eve  x");
    root_.writeFile(path, text);
  }
  root_.writeFile("/etc/group", "root:x:0:\nusers:x:100:\nsmmsp:x:25:admin,nobody\nmy  team:x:65536:user0000,eve  x\n");
  root_.writeFile("/etc/group_desc", "my  team:Staff members\n");
  root_.writeFile("/usr/velt/etc/smb.conf",
                  "[global]\n\tworkgroup = VELTDOM\n\n[docs]\n\tpath = /volume1/docs\n\tinvalid users = \"eve  x\"\n"
                  "\twrite list = user0000,\"@my  team\"\n\tread list = user0000\n");
  root_.writeFile(VELT_FTP_CHROOT_LIST, "user0000\neve  x\n");
  RunChange([] {
    STORE_CHECK(DescribeUser("eve  x", "changed") == 0);
    STORE_CHECK(RenameUser("user0000", "user0000b") == 0);
    STORE_CHECK(SetGroupName("my  team", "my  team") == 0);
    STORE_CHECK(RenameUser("eve  x", "evex") == 0);
    STORE_CHECK(SetGroupName("my  team", "myteam") == 0);
    return 0;
  });
  std::string passwd = root_.readFile("/etc/passwd");
  EXPECT_TRUE(HasLine(passwd, "evex:")) << passwd;
  EXPECT_NE(passwd.find(":changed:"), std::string::npos) << passwd;
  EXPECT_EQ(passwd.find("eve  x"), std::string::npos) << passwd;
  EXPECT_TRUE(HasLine(root_.readFile("/etc/group"), "myteam:x:65536:user0000b,evex\n")) << root_.readFile("/etc/group");
  EXPECT_EQ(root_.readFile("/etc/group_desc"), "myteam:Staff members\n");
  EXPECT_EQ(root_.readFile(VELT_FTP_CHROOT_LIST), "user0000b\nevex\n");
  std::string output = RunTestparm(root_).output;
  EXPECT_EQ(TestparmListEntries(output, "docs", "invalid users"),
            (std::vector<std::string>{"nobody", "evex", "nobody"}))
      << output;
  EXPECT_EQ(TestparmListEntries(output, "docs", "write list"),
            (std::vector<std::string>{"nobody", "user0000b", "@myteam", "nobody"}))
      << output;
  EXPECT_FALSE(root_.exists("/etc/veltaccount.rename"));
  EXPECT_FALSE(root_.exists("/etc/veltaccount.rename.refused"));
  ExpectRealReadersAccept();
}

// A rename that an older build recorded to a name with a run of blanks is
// still carried out: some files may carry the new name already.
TEST_F(AccountRename, ARecordedRenameToANameWithARunOfBlanksIsCompleted) {
  root_.writeFile("/etc/veltaccount.rename", "user\tuser0000\tuser  0000\n", 0644);
  RunChange([] { return DescribeUser("user0010", "changed"); });
  std::string passwd = root_.readFile("/etc/passwd");
  EXPECT_TRUE(HasLine(passwd, "user  0000:")) << passwd;
  EXPECT_FALSE(HasLine(passwd, "user0000:")) << passwd;
  EXPECT_FALSE(root_.exists("/etc/veltaccount.rename"));
  EXPECT_FALSE(root_.exists("/etc/veltaccount.rename.refused"));
}

}  // namespace
