// The account calls that read users, write given hashes and carry the
// download settings, each in an appliance root on generated user files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "generated_user_files.h"
#include "store_body.h"
#include "velt/account.h"
#include "velt/download.h"
#include "vlib/szhash.h"
#include "vlib/szlist.h"
#include "vlib/str.h"

namespace {

// Returns a pointer into files.accounts for the first account whose name matches exactly, with
// letter case counting, or nullptr when none does; the pointer stays valid only while
// files.accounts is left unchanged.
const userfixture::Account *Find(const userfixture::Files &files, const std::string &name) {
  for (const userfixture::Account &account : files.accounts)
    if (account.name == name) return &account;
  return nullptr;
}

// Each test gets the generated accounts in files_ and an appliance root in root_ that holds the
// user files built from them.
class AccountCalls : public GeneratedUserFiles {
 protected:
  AccountCalls() : GeneratedUserFiles(20, 2) {}
};

// The lookup ignores letter case but hands back the stored lowercase name, so "USER0000" yields
// szName "user0000"; an unknown name and a null name fail with -1 and different error codes.
TEST_F(AccountCalls, UserGetReadsAnyLetterCaseAndReportsUnknownNames) {
  ExpectBody([] {
    VELTUSER *user = nullptr;
    STORE_CHECK(VELTUserGet("USER0000", &user) == 0 && strcmp(user->szName, "user0000") == 0);
    STORE_CHECK(VELTUserGet("nobody-here", &user) == -1 && VLIBErrGet() == VLIB_ERR_USER_NOT_FOUND);
    STORE_CHECK(VELTUserGet(nullptr, &user) == -1 && VLIBErrGet() == VLIB_ERR_BAD_PARAMETER);
    VELTUserFree(user);
    return 0;
  });
}

// Each output buffer size must be exactly 33, which is 32 characters plus the terminating NUL, so
// 32 and 34 are both refused as bad parameters; a record whose field has the wrong length fails
// with a parse error.
TEST_F(AccountCalls, SmbPasswdNeedsExactBuffersAndWholeHashFields) {
  const userfixture::Account *user = Find(files_, "user0010");
  ASSERT_NE(user, nullptr);
  // A record whose LM field lost a character must not pass as a hash.
  root_.writeFile("/usr/velt/etc/private/smbpasswd",
                  files_.smbpasswd + "short:2000:" + user->lm.substr(1) + ":" + user->nt + ":[U          ]:LCT-1:\n",
                  0600);
  // Also gives "short" a passwd line, so its case below expects VLIB_ERR_PARSE from the damaged LM
  // field rather than VLIB_ERR_USER_NOT_FOUND.
  root_.writeFile("/etc/passwd", files_.passwd + "short:x:2000:100::/home/short:/bin/sh\n");
  struct Case {
    const char *name;
    int lmSize, ntSize;
    int result, error;
  };
  const Case cases[] = {{"user0010", 33, 33, 0, 0},
                        {"USER0010", 33, 33, 0, 0},
                        {"user0010", 32, 33, -1, VLIB_ERR_BAD_PARAMETER},
                        {"user0010", 33, 34, -1, VLIB_ERR_BAD_PARAMETER},
                        {"stranger", 33, 33, -1, VLIB_ERR_USER_NOT_FOUND},
                        {"short", 33, 33, -1, VLIB_ERR_PARSE}};
  for (const Case &c : cases) {
    auto result = root_.runBody([&] {
      // Both buffers are 34 bytes, so even the case that claims 34 bytes writes inside them;
      // zero-filling keeps the strings compared at the success check terminated.
      char lm[34] = {}, nt[34] = {};
      int got = VELTUserGetSmbPasswd(c.name, lm, c.lmSize, nt, c.ntSize);
      STORE_CHECK(got == c.result);
      // The error code is checked only on failure; nothing is asserted about VLIBErrGet after a
      // success.
      if (got != 0) STORE_CHECK(VLIBErrGet() == c.error);
      if (got == 0) STORE_CHECK(user->lm == lm && user->nt == nt);
      return 0;
    });
    // A nonzero exit status from the body is reported with the case's name, its two buffer sizes
    // and the body's standard error.
    EXPECT_EQ(result.exitStatus, 0) << c.name << " " << c.lmSize << "/" << c.ntSize << result.standardError;
  }
}

// The expected set holds every account with uid 1024 or above, except uid 1025, which is included
// only when guest support is "yes".
TEST_F(AccountCalls, LocalUserListLeavesOutSystemAndDomainUsersAndTheGuestWithoutSupport) {
  for (const char *guestSupport : {"yes", "no"}) {
    // Rewrites the root's user files on each pass, so the second pass's setting replaces the
    // first.
    InstallUserFiles(root_, files_, guestSupport);
    std::set<std::string> expected;
    for (const userfixture::Account &account : files_.accounts)
      if (account.uid >= 1024 && (account.uid != 1025 || strcmp(guestSupport, "yes") == 0))
        expected.insert(account.name);
    auto result = root_.runBody([&] {
      VELTLOCALUSERINFO *head = nullptr;
      // The returned count must equal the number of distinct listed names, so a name that appeared
      // twice in the chain would shrink the set and fail the check.
      int count = VELTLocalUserInfoEnum(&head);
      std::set<std::string> listed;
      for (VELTLOCALUSERINFO *node = head; node != nullptr; node = node->pNext) {
        listed.insert(node->szName);
        const userfixture::Account *account = Find(files_, node->szName);
        STORE_CHECK(account != nullptr && account->uid == node->uid && account->gid == node->gid);
      }
      STORE_CHECK(count == static_cast<int>(listed.size()) && listed == expected);
      // The free call takes the head by address and must leave it null.
      VELTLocalUserInfoFree(&head);
      STORE_CHECK(head == nullptr);
      return 0;
    });
    EXPECT_EQ(result.exitStatus, 0) << "guest support " << guestSupport << result.standardError;
  }
}

// The local count uses the same uid 1024 threshold, and the guest is included because the config
// below sets guestsupport to "yes".
TEST_F(AccountCalls, CountsOfUsersAndOfAccountsLeft) {
  int local = 0;
  for (const userfixture::Account &account : files_.accounts)
    if (account.uid >= 1024) ++local;
  root_.writeFile("/etc.defaults/veltinfo.conf", "guestsupport=\"yes\"\nmaxaccounts=\"100\"\n");
  ExpectBody([local] {
    STORE_CHECK(VELTUserTotalNum(VELT_USER_ENUM_LOCAL) == local);
    STORE_CHECK(VELTUserTotalNum(VELT_USER_ENUM_DOMAIN) == 2);
    STORE_CHECK(VELTUserTotalNum(4) == -1 && VLIBErrGet() == VLIB_ERR_BAD_PARAMETER);
    // The remaining number is maxaccounts minus local and domain users; with 100 allowed and, say,
    // 21 local users, that gives 100 - 21 - 2 = 77.
    STORE_CHECK(VELTUserRemainNumGet() == 100 - local - 2);
    return 0;
  });
  // Without a maxaccounts key, no accounts remain.
  root_.writeFile("/etc.defaults/veltinfo.conf", "guestsupport=\"yes\"\n");
  ExpectBody([] {
    STORE_CHECK(VELTUserRemainNumGet() == 0);
    return 0;
  });
}

// The shadow and Samba lines of user0000 after the hashes were set.
TEST_F(AccountCalls, SetPasswdWritesGivenHashesAndSkipsTextsThatAreNoHashes) {
  // Only the "Hex" and "NoHashYet" cases may write. A valid LM or NT text is exactly 32 hex digits
  // (letter case may be mixed) or exactly 32 'X' characters. A mix of 'X' and digits, a short text
  // or a non-hex character is refused, and so is a shadow hash holding ':' or a newline, which
  // would add fields or lines.
  const std::string hash = "$1$newsalt0$abcdefghijklmnopqrstuv";
  const std::string lm(32, 'A'), nt = "0123456789abcdef0123456789ABCDEF", unset(32, 'X');
  struct Case {
    const char *name;
    std::string hash, lm, nt;
    bool written;
  };
  const Case cases[] = {{"Hex", hash, lm, nt, true},
                        {"NoHashYet", hash, unset, unset, true},
                        {"LmShort", hash, lm.substr(1), nt, false},
                        {"NtNotHex", hash, lm, std::string(31, 'a') + "g", false},
                        {"MixedX", hash, std::string(31, 'X') + "0", nt, false},
                        {"HashWithColon", "$1$a:b$c", lm, nt, false},
                        {"HashWithNewline", "$1$ab$c\nroot::0:0:::::", lm, nt, false}};
  for (const Case &c : cases) {
    // Reinstalls the files for each case, so one case's writes never reach the next case and a
    // refused case can be compared with files_.shadow byte for byte.
    InstallUserFiles(root_, files_);
    auto result = root_.runBody([&] {
      VELTUSER *user = nullptr;
      STORE_CHECK(VELTUserGet("user0000", &user) == 0);
      VELTUSER *users[] = {user};
      const char *hashes[] = {c.hash.c_str()}, *lms[] = {c.lm.c_str()}, *nts[] = {c.nt.c_str()};
      int got = VELTUserSetPasswd(users, hashes, lms, nts, 1);
      VELTUserFree(user);
      // The body exits 0 only when the call returned 0 for a writing case or -1 for a refused one.
      return got == (c.written ? 0 : -1) ? 0 : 1;
    });
    EXPECT_EQ(result.exitStatus, 0) << c.name << result.standardError;
    std::string shadow = root_.readFile("/etc/shadow"), smb = root_.readFile("/usr/velt/etc/private/smbpasswd");
    const userfixture::Account *user = Find(files_, "user0000");
    // The expected shadow line keeps the account's last-change field unchanged after the new hash.
    std::string shadowLine = "user0000:" + c.hash + ":" + std::to_string(user->lastChange) + ":";
    // In the Samba line the uid follows the name, then the LM and NT texts in that order.
    std::string smbPart = "user0000:" + std::to_string(user->uid) + ":" + c.lm + ":" + c.nt + ":";
    EXPECT_EQ(shadow.find(shadowLine) != std::string::npos, c.written) << c.name;
    EXPECT_EQ(smb.find(smbPart) != std::string::npos, c.written) << c.name;
    if (c.written) {
      std::string line = shadow.substr(shadow.find(shadowLine));
      line = line.substr(0, line.find('\n'));
      // The later fields of the rewritten line must still hold ":7::".
      EXPECT_NE(line.find(":7::"), std::string::npos) << line;
      // pwck checks the written passwd and shadow pair on the host side in read-only mode, with
      // the host paths shell-quoted.
      std::string command = "pwck -r -q --badname " + ShellQuoted(root_.hostPath("/etc/passwd").string()) + " " +
                            ShellQuoted(root_.hostPath("/etc/shadow").string()) + " >/dev/null 2>&1";
      EXPECT_EQ(system(command.c_str()), 0) << c.name;
    } else {
      EXPECT_EQ(shadow, files_.shadow) << c.name;
    }
  }
}

// Two users in one call: the first with a damaged record, the second sound.
// A user without a Samba record is passed over and the other written; a
// shadow line of eight fields is passed over too, but the store then refuses
// to write it back, so the files stay exactly as they were.
TEST_F(AccountCalls, SetPasswdPassesOverDamagedUsers) {
  // In one case the target user's Samba record is removed; in the other its shadow line is cut to
  // eight fields.
  struct Case {
    const char *name;
    bool dropSamba;  // else cut the shadow line to eight fields
    int result;
  };
  const Case cases[] = {{"NoSambaRecord", true, 0}, {"EightShadowFields", false, -1}};
  for (const Case &c : cases) {
    InstallUserFiles(root_, files_);
    std::string text = c.dropSamba ? files_.smbpasswd : files_.shadow;
    size_t at = text.find("d_ng0007:");
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    // Dropping the Samba record also removes its newline, hence the extra character. Cutting at
    // the last colon turns a nine-field shadow line such as "n:h:1:0:99:7:::" into
    // "n:h:1:0:99:7::", which has eight fields.
    text.replace(at, end - at + (c.dropSamba ? 1 : 0), c.dropSamba ? "" : line.substr(0, line.rfind(':')));
    root_.writeFile(c.dropSamba ? "/usr/velt/etc/private/smbpasswd" : "/etc/shadow", text, 0600);
    // Taken after the damage, because the refused case must leave the shadow file exactly as the
    // damaged version.
    std::string shadowBefore = root_.readFile("/etc/shadow");
    auto result = root_.runBody([&] {
      // Only the names of the records are read.
      VELTUSER first{}, second{};
      // The string literals are cast only to fit the char* field; these records live on the stack
      // and are never passed to VELTUserFree.
      first.szName = const_cast<char *>("d_ng0007");
      second.szName = const_cast<char *>("o.brien0006");
      VELTUSER *users[] = {&first, &second};
      const std::string hash(32, 'B');
      const char *hashes[] = {"$1$s$one", "$1$s$two"}, *lms[] = {hash.c_str(), hash.c_str()},
                 *nts[] = {hash.c_str(), hash.c_str()};
      // With the Samba record missing the call still returns 0; with eight shadow fields it
      // returns -1.
      STORE_CHECK(VELTUserSetPasswd(users, hashes, lms, nts, 2) == c.result);
      return 0;
    });
    EXPECT_EQ(result.exitStatus, 0) << c.name << result.standardError;
    std::string written = root_.readFile("/etc/shadow");
    if (c.result == 0) {
      // Only the sound second user's new hash is checked in the success case.
      EXPECT_NE(written.find("o.brien0006:$1$s$two:"), std::string::npos) << c.name;
    } else {
      EXPECT_EQ(written, shadowBefore) << c.name;
    }
  }
}

// A count of zero returns 0 before any text is checked, even though "x" is no valid hash. A null
// user array or a negative count fails as a bad parameter.
TEST_F(AccountCalls, SetPasswdArgumentRules) {
  ExpectBody([] {
    VELTUSER user{};
    user.szName = const_cast<char *>("user0000");
    VELTUSER *users[] = {&user};
    const char *texts[] = {"x"};
    STORE_CHECK(VELTUserSetPasswd(users, texts, texts, texts, 0) == 0);
    STORE_CHECK(VELTUserSetPasswd(nullptr, texts, texts, texts, 1) == -1 && VLIBErrGet() == VLIB_ERR_BAD_PARAMETER);
    STORE_CHECK(VELTUserSetPasswd(users, texts, texts, texts, -1) == -1 && VLIBErrGet() == VLIB_ERR_BAD_PARAMETER);
    return 0;
  });
}

// Only whole comma-separated entries are renamed, and the keys match regardless of case. "@bob"
// and "bobby" stay as they are, entries may hold spaces, and an empty entry is dropped when the
// list is rewritten. The call returns 1 with a newly allocated text when something changed, and 0
// with out pointing at the input itself when nothing did.
TEST_F(AccountCalls, ListRenamesReplaceWholeEntriesOnly) {
  struct Case {
    const char *text, *expected;
    int result;
  };
  const Case cases[] = {{"", "", 0},
                        {"bob,alice", "Bob,alice", 1},
                        {"ALICE,BOB", "ALICE,Bob", 1},
                        {"bob,,carol", "Bob,carol", 1},
                        {"@bob,bobby", "@bob,bobby", 0},
                        {"john smith,x", "John Smith,x", 1},
                        {"alice", "alice", 0}};
  ExpectBody([&] {
    VLIBSZHASH *renames = VLIBSzHashAlloc(512);
    // The table is passed by address, so the call can replace it.
    STORE_CHECK(VLIBSzHashSetValue(&renames, "BOB", "Bob") >= 0);
    STORE_CHECK(VLIBSzHashSetValue(&renames, "JOHN SMITH", "John Smith") >= 0);
    for (const Case &c : cases) {
      char *out = nullptr;
      int size = 0;
      int got = VELTUserModifyListConfig(c.text, &out, &size, renames);
      if (got != c.result || strcmp(out, c.expected) != 0 || (got == 0 && out != c.text)) {
        fprintf(stderr, "%s -> %d [%s]\n", c.text, got, out);
        return 1;
      }
      // The text is freed only when the call returned 1; when it returned 0, out points at c.text.
      if (got == 1) free(out);
    }
    VLIBSzHashFree(renames);
    return 0;
  });
}

// The outcomes are: no pid file gives 0 and no signal, a live pid gives 0 and a signal, an absent
// pid or "0" gives 0 and no signal, and an empty file gives -1.
TEST_F(AccountCalls, SchedulerSignalReachesThePidOfItsFile) {
  struct Case {
    const char *name;
    std::function<std::string(pid_t child)> pidFile;  // "-": no pid file
    int result;
    bool signalled;
  };
  const Case cases[] = {{"NoPidFile", [](pid_t) { return std::string("-"); }, 0, false},
                        {"Running", [](pid_t child) { return std::to_string(child) + "\n"; }, 0, true},
                        {"Gone", [](pid_t) { return std::string("999999\n"); }, 0, false},
                        {"Empty", [](pid_t) { return std::string(""); }, -1, false},
                        {"Zero", [](pid_t) { return std::string("0\n"); }, 0, false}};
  for (const Case &c : cases) {
    auto result = root_.runBody([&] {
      pid_t child = fork();
      if (child == 0) {
        // A forked child keeps its parent's signal handlers, so SIGUSR1 is set back to its default
        // here, making the signal end the child, as the WTERMSIG check needs.
        signal(SIGUSR1, SIG_DFL);
        pause();
        _exit(0);
      }
      std::string text = c.pidFile(child);
      // Removes the previous case's file, so "NoPidFile" really has none.
      unlink(VELT_SCHEDULER_PID_FILE);
      if (text != "-") {
        FILE *file = fopen(VELT_SCHEDULER_PID_FILE, "w");
        fputs(text.c_str(), file);
        fclose(file);
      }
      int got = VELTDownloadSchedulerSignal(SIGUSR1);
      // Allows 100 ms for delivery before the WNOHANG check; a child that has not ended by then
      // counts as not signalled.
      usleep(100000);
      int status = 0;
      bool ended = waitpid(child, &status, WNOHANG) == child;
      if (!ended) {
        // A child that was not signalled is killed and reaped, so no process outlives its case.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
      }
      STORE_CHECK(got == c.result);
      STORE_CHECK(ended == c.signalled);
      if (ended) STORE_CHECK(WIFSIGNALED(status) && WTERMSIG(status) == SIGUSR1);
      return 0;
    });
    EXPECT_EQ(result.exitStatus, 0) << c.name << result.standardError;
  }
}

// As the next test shows, order 1 is written as "user", btEncrypt 2 as "always", and the unset DHT
// flag as "no".
VELTDOWNLOADINFO SampleDownloadInfo() {
  VELTDOWNLOADINFO info{};
  info.enabled = 1;
  strcpy(info.when, "00:00-06:00");
  info.order = 1;
  info.btEncrypt = 2;
  info.nzbPort = 119;
  strcpy(info.nzbUser, "reader");
  strcpy(info.nzbPassword, "nzb secret");
  strcpy(info.rapidshareUser, "fetcher");
  strcpy(info.rapidsharePassword, "rs secret");
  return info;
}

// The existing hostname line must survive. The two passwords go only to the secrets file, with
// mode 0600.
TEST_F(AccountCalls, DownloadSettingsKeepThePasswordsOutOfTheSharedFile) {
  root_.writeFile("/etc/veltinfo.conf", "hostname=\"box\"\n");
  ExpectBody([] {
    VELTDOWNLOADINFO info = SampleDownloadInfo();
    STORE_CHECK(VELTDownloadInfoSet(&info) == 0);
    return 0;
  });
  std::string settings = root_.readFile("/etc/veltinfo.conf");
  for (const char *line :
       {"hostname=\"box\"\n", "download_enabled=\"yes\"\n", "download_order=\"user\"\n",
        "download_when=\"00:00-06:00\"\n", "download_btencrypt=\"always\"\n", "download_nzb_port=\"119\"\n",
        "download_nzb_user=\"reader\"\n", "download_rapidshare_user=\"fetcher\"\n", "download_enable_dht=\"no\"\n"})
    EXPECT_NE(settings.find(line), std::string::npos) << line;
  // Both sample passwords contain "secret", so the text must not appear anywhere in the shared
  // file.
  EXPECT_EQ(settings.find("secret"), std::string::npos);
  EXPECT_EQ(root_.readFile(VELT_DOWNLOAD_SECRETS_FILE),
            "download_nzb_password=\"nzb secret\"\ndownload_rapidshare_password=\"rs secret\"\n");
  struct stat status;
  ASSERT_EQ(stat(root_.hostPath(VELT_DOWNLOAD_SECRETS_FILE).c_str(), &status), 0);
  // The mask keeps the setuid, setgid and sticky bits, so the mode must be exactly 0600.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
}

// An unknown encryption value, a quote in a user name or a newline in a password makes the whole
// call fail with -1. The shared file then stays byte for byte as it was, even when only a password
// was bad.
TEST_F(AccountCalls, DownloadSettingsThatWouldBreakALineAreRefusedWhole) {
  const char *original = "hostname=\"box\"\n";
  struct Case {
    const char *name;
    std::function<void(VELTDOWNLOADINFO &)> change;
  };
  const Case cases[] = {
      {"UnknownEncryption", [](VELTDOWNLOADINFO &info) { info.btEncrypt = 3; }},
      {"QuoteInUser", [](VELTDOWNLOADINFO &info) { strcpy(info.nzbUser, "a\"b"); }},
      {"NewlineInPassword", [](VELTDOWNLOADINFO &info) { strcpy(info.nzbPassword, "x\nhostname=evil"); }}};
  for (const Case &c : cases) {
    root_.writeFile("/etc/veltinfo.conf", original);
    auto result = root_.runBody([&] {
      VELTDOWNLOADINFO info = SampleDownloadInfo();
      c.change(info);
      return VELTDownloadInfoSet(&info) == -1 ? 0 : 1;
    });
    EXPECT_EQ(result.exitStatus, 0) << c.name;
    EXPECT_EQ(root_.readFile("/etc/veltinfo.conf"), original) << c.name;
  }
}

// Domain users (a name holding "\\") are pushed once each; local names never.
TEST(PushDomainUser, PushesEachDomainUserOnce) {
  VLIBSZLIST *list = PslVLIBSzListAlloc(512);
  VLIBSZHASH *seen = VLIBSzHashAlloc(512);
  struct Case {
    const char *name;
    int result;
  };
  // A name is pushed, returning 1, only the first time it is seen; a name without "\\" and a
  // repeated name return 0.
  const Case cases[] = {{"VELTDOM\\dom1", 1}, {"user0000", 0}, {"VELTDOM\\dom1", 0}, {"VELTDOM\\dom2", 1}};
  for (const Case &c : cases) EXPECT_EQ(UserPushDomainUser(c.name, &list, &seen), c.result) << c.name;
  // Only the two distinct domain names reached the list.
  EXPECT_EQ(list->count, 2);
  EXPECT_EQ(UserPushDomainUser(nullptr, &list, &seen), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  VLIBSzHashFree(seen);
  VLIBSzListFree(list);
}

}  // namespace
