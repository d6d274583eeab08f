// Several processes change, dump and reopen the user store at once, under
// the locks the account API takes; a process killed in the middle of dumps
// and rebuilds leaves whole files and a store the next open completes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "fork_and_wait.h"
#include "store_body.h"
#include "velt/user.h"
#include "vlib/lock.h"
#include "vlib/str.h"

namespace {

using approot::ApplianceRoot;

// Every Change takes this same combined mask. A Reader takes only PW with SHARED.
constexpr int kChangeLock = VLIB_LOCK_PW | VLIB_LOCK_GR | VLIB_LOCK_SMB | VLIB_LOCK_EXCLUSIVE;  // 0x76
constexpr int kReadLock = VLIB_LOCK_PW | VLIB_LOCK_SHARED;                                      // 0x15

// One change as the account API makes it: lock, open, change, dump, close.
int Change(const std::function<int(VELTUSERDB *)> &change) {
  // Each step has its own failure code: 10–12 here, 20–22 AddUser, 30–31 RenameUser, 40
  // DeleteUser, 50–51 Reader. A child's exit status therefore names the step that failed.
  if (ErrVLIBFileLock(kChangeLock, 60) != 0) return 10;
  VELTUSERDB *handle = VELTUserDBOpen();
  // A null handle skips the change but still goes through Close and Unlock, so the lock is
  // released on every path once taken.
  int result = handle == nullptr ? 11 : change(handle);
  // The store is dumped to the text files only when the change returned 0.
  if (result == 0 && VELTUserDBDump(handle) != 0) result = 12;
  VELTUserDBClose(handle);
  VLIBFileUnlock(kChangeLock);
  return result;
}

int AddUser(VELTUSERDB *handle, const std::string &name) {
  // A negative uid means no free one was found, and it fails with 20 like a failed allocation.
  int uid = VELTUserGetFreeUid(handle);
  VELTUSER *user = nullptr;
  if (uid < 0 || VELTUserAlloc(&user, name.c_str(), "pw", uid, 100, nullptr, nullptr, nullptr, -1, 0, nullptr, 0) != 0)
    return 20;
  int stored = VELTUserDBSet(handle, nullptr, 0, user);
  VELTUserFree(user);
  if (stored != 0) return 21;
  // After the user is stored, the new uid is written under VELT_BDB_KEY_CURRENT_UID in the uid
  // store; a failure there is 22.
  return VELTBDbSet(handle->pPWDUID, VELT_BDB_KEY_CURRENT_UID, VELT_BDB_KEY_CURRENT_UID_LENGTH, &uid, sizeof uid) == 0
             ? 0
             : 22;
}

int RenameUser(VELTUSERDB *handle, const std::string &from, const std::string &to) {
  char key[VELT_USER_KEY_MAX];
  VELTUSER *user = nullptr, *renamed = nullptr;
  // Store keys are the upper-cased name, so "w1u1" is looked up as "W1U1". snprintf cuts a longer
  // name to VELT_USER_KEY_MAX-1 characters.
  snprintf(key, sizeof key, "%s", from.c_str());
  for (char *c = key; *c != '\0'; ++c) *c = static_cast<char>(toupper(*c));
  if (VELTUserDBGet(handle, key, &user) != 0) return 30;
  // The new record copies every field of the old one except the name. It is set under the old
  // name's key.
  int result =
      VELTUserAlloc(&renamed, to.c_str(), user->szPasswd, user->uid, user->gid, user->szDesc, nullptr, user->szShell,
                    user->expireDay, user->noPasswdChange, user->szMail, user->privilege) == 0 &&
              VELTUserDBSet(handle, key, static_cast<int>(strlen(key)), renamed) == 0
          ? 0
          : 31;
  VELTUserFree(user);
  VELTUserFree(renamed);
  return result;
}

int DeleteUser(VELTUSERDB *handle, const std::string &name) {
  std::string key = name;
  // Uses the same upper-cased key as RenameUser.
  for (char &c : key) c = static_cast<char>(toupper(c));
  return VELTUserDBDelete(handle, key.c_str()) == 0 ? 0 : 40;
}

constexpr int kWriters = 4, kReaders = 2, kRounds = 12;

// Writer w adds w<w>u<r> each round, renames every third new user and
// deletes every fourth that it did not rename.
int Writer(int w) {
  // With 12 rounds, renames fall on r=1, 4, 7 and 10 and deletes on r=2 and 6; r=10 is renamed,
  // not deleted. Each writer ends with 10 users, for example w0u0, w0u1x, w0u3.
  for (int r = 0; r < kRounds; ++r) {
    std::string name = "w" + std::to_string(w) + "u" + std::to_string(r);
    int failed = Change([&name](VELTUSERDB *handle) { return AddUser(handle, name); });
    // Each step is its own Change, so the lock is released between add, rename and delete, and
    // other processes can interleave there.
    if (failed == 0 && r % 3 == 1)
      failed = Change([&name](VELTUSERDB *handle) { return RenameUser(handle, name, name + "x"); });
    if (failed == 0 && r % 4 == 2 && r % 3 != 1)
      failed = Change([&name](VELTUSERDB *handle) { return DeleteUser(handle, name); });
    // The first failure ends the writer, and its code becomes the child's exit status.
    if (failed != 0) return failed;
  }
  return 0;
}

int Reader() {
  // 3*kRounds = 36 opens, each of which must find the key ADMIN, or the reader exits with 51.
  for (int r = 0; r < 3 * kRounds; ++r) {
    if (ErrVLIBFileLock(kReadLock, 60) != 0) return 50;
    VELTUSERDB *handle = VELTUserDBOpen();
    bool read = handle != nullptr && VELTUserDBCheckExists(handle, "ADMIN", 5, nullptr, 0) == 1;
    VELTUserDBClose(handle);
    VLIBFileUnlock(VLIB_LOCK_PW);
    if (!read) return 51;
  }
  return 0;
}

// Repeats Writer's rename and delete conditions and must stay in step with them. It yields 4×10 =
// 40 names.
std::string ExpectedNames() {
  std::string names;
  for (int w = 0; w < kWriters; ++w)
    for (int r = 0; r < kRounds; ++r) {
      if (r % 4 == 2 && r % 3 != 1) continue;  // deleted
      std::string name = "w" + std::to_string(w) + "u" + std::to_string(r);
      names += name + (r % 3 == 1 ? "x" : "") + "\n";
    }
  return names;
}

TEST(UserStoreConcurrency, NoUpdateIsLostAndPwckAcceptsTheResult) {
  ApplianceRoot root;
  InstallUserFiles(root, userfixture::Generate(30, 2, false));
  auto result = root.runBody(
      [] { return ForkAndWait(kWriters + kReaders, [](int i) { return i < kWriters ? Writer(i) : Reader(); }); });
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  // The text files hold every writer's last state, in uid order.
  std::string passwd = root.readFile("/etc/passwd"), names;
  for (size_t start = 0, end; (end = passwd.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = passwd.substr(start, end - start);
    // Only lines beginning with 'w' are collected, the letter every writer's name starts with.
    if (line[0] == 'w') names += line.substr(0, line.find(':')) + "\n";
  }
  std::string sorted = ExpectedNames();
  // Both lists are sorted before comparing, so the order of lines in /etc/passwd does not matter.
  auto lines = [](const std::string &text) {
    std::vector<std::string> all;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      all.push_back(text.substr(start, end - start));
    std::sort(all.begin(), all.end());
    return all;
  };
  EXPECT_EQ(lines(names), lines(sorted));
  // pwck runs read-only (-r) and quiet (-q), and --badname accepts these test names. It must exit
  // 0 for both files.
  std::string command = "pwck -r -q --badname " + ShellQuoted(root.hostPath("/etc/passwd").string()) + " " +
                        ShellQuoted(root.hostPath("/etc/shadow").string()) + " >/dev/null 2>&1";
  EXPECT_EQ(system(command.c_str()), 0);
}

// Every line of a user file is whole: it ends with a newline and has its
// file's field count.
bool IsWholeFile(const std::string &text, int fields, bool settings) {
  // Empty text counts as whole. Otherwise a dump cut off mid-line fails here because the text does
  // not end in '\n'.
  if (!text.empty() && text.back() != '\n') return false;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    // Comment lines are skipped only in the settings file. Fields are the colons plus one, so
    // "a:b:c" has 3.
    if (settings && line[0] == '#') continue;
    if (static_cast<int>(std::count(line.begin(), line.end(), ':')) + 1 != fields) return false;
  }
  return true;
}

TEST(UserStoreKill, KilledDumpsAndRebuildsLeaveWholeFilesAndACompleteStore) {
  ApplianceRoot root;
  InstallUserFiles(root, userfixture::Generate(200, 2, false));
  auto result = root.runBody([] {
    for (int round = 0; round < 12; ++round) {
      // The child adds users in an endless loop and never returns; only the kill below ends it.
      pid_t child = fork();
      if (child == 0) {
        for (int i = 0;; ++i) {
          std::string name = "k" + std::to_string(round) + "n" + std::to_string(i);
          Change([&name](VELTUSERDB *handle) { return AddUser(handle, name); });
          // A newer shadow file makes the next open rebuild the store.
          if (i % 2 == 1) {
            // Access and modification times are set i seconds ahead, so shadow stays newer than
            // the store.
            struct utimbuf later {
              time(nullptr) + i, time(nullptr) + i
            };
            utime("/etc/shadow", &later);
          }
        }
      }
      // The wait is (5 + 17·round) ms: 5 ms in round 0 and 192 ms in round 11, so the kills land
      // at different points of the work.
      struct timespec pause {
        0, (5 + 17 * round) * 1000 * 1000L
      };
      nanosleep(&pause, nullptr);
      // SIGKILL cannot be caught, so the child stops wherever it is. waitpid reaps it before the
      // files are read.
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      const struct {
        const char *path;
        int fields;
      } files[] = {
          {"/etc/passwd", 7}, {"/etc/shadow", 9}, {"/etc/veltuser.conf", 3}, {"/usr/velt/etc/private/smbpasswd", 7}};
      for (const auto &file : files) {
        FILE *stream = fopen(file.path, "r");
        STORE_CHECK(stream != nullptr);
        std::string text;
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, stream)) > 0;) text.append(buffer, n);
        fclose(stream);
        // The third argument is true only for /etc/veltuser.conf, the one entry with 3 fields.
        STORE_CHECK(IsWholeFile(text, file.fields, file.fields == 3));
      }
      // A full Change after each kill opens the store, which may rebuild it, and must find ADMIN
      // and dump. STORE_CHECK returns 1 from the body and reports the line on failure.
      STORE_CHECK(Change([](VELTUSERDB *handle) {
                    return VELTUserDBCheckExists(handle, "ADMIN", 5, nullptr, 0) == 1 ? 0 : 1;
                  }) == 0);
    }
    return 0;
  });
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
}

}  // namespace
