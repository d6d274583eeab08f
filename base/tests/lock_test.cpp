// The lock tests use the fixed folder "/tmp/lock/", so each body runs inside a
// throwaway appliance root; other processes are forked inside the body.
#include "vlib/lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "approot/appliance_root.h"
#include "body_check.h"
#include "vlib/error.h"

namespace {

using approot::ApplianceRoot;

// Another process of the appliance that holds a lock until released.
class OtherProcess {
 public:
  // The ready pipe carries the child's 'y' or 'n'. The release pipe keeps the child, and so its
  // lock, alive until the parent writes or the pipe closes. If a pipe fails, pid_ stays -1 and
  // held() is false.
  explicit OtherProcess(int request) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      VLIBFileLockCloseAll();  // the parent's lock files are not ours
      char status = ErrVLIBFileLock(request, 0) == 0 ? 'y' : 'n';
      (void)!write(ready[1], &status, 1);
      char byte;
      (void)!read(release[0], &byte, 1);  // until the parent releases or ends
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    releaseFd_ = release[1];
    char status = 'n';
    // held_ is true only for a 'y'. A child that died before writing makes read return 0.
    held_ = read(ready[0], &status, 1) == 1 && status == 'y';
    close(ready[0]);
  }
  // Ending the scope releases the lock, which the multi-lock test relies on.
  ~OtherProcess() { release(); }
  bool held() const { return held_; }
  // Repeated calls do nothing once pid_ is -1.
  void release() {
    if (pid_ <= 0) return;
    (void)!write(releaseFd_, "x", 1);  // forked waiters may share the pipe, so closing is not enough
    close(releaseFd_);
    // Waiting for the child to exit lets callers take the lock right after release returns.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int releaseFd_ = -1;
  bool held_ = false;
};

// Whether another process could take request right now.
bool otherProcessCanLock(int request) { return OtherProcess(request).held(); }

// Elapsed wall time in fractional seconds, for the timing bounds below.
double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the body in a throwaway appliance root. A body that did not exit normally fails with its
// standard error, and a nonzero status names the failing CHECK line.
void expectBodyPasses(const std::function<int()> &body) {
  ApplianceRoot root;
  auto result = root.runBody(body);
  ASSERT_TRUE(result.exited()) << result.standardError;
  EXPECT_EQ(result.exitStatus, 0) << "failed check at line " << result.exitStatus;
}

// Two processes hold the same shared lock at once.
TEST(FileLock, SharedLocksAreSharedAcrossProcesses) {
  expectBodyPasses([] {
    OtherProcess reader(VLIB_LOCK_PW | VLIB_LOCK_SHARED);
    CHECK(reader.held());
    CHECK(ErrVLIBFileLock(VLIB_LOCK_PW | VLIB_LOCK_SHARED, 0) == 0);
    CHECK(VLIBFileUnlock(VLIB_LOCK_PW) == 0);
    return 0;
  });
}

// With timeout 0 the conflicting request returns at once, well under 0.5 s. The reader keeps its
// hold, so another process is refused too.
TEST(FileLock, ExclusiveAgainstSharedFailsOnFirstAttemptWithoutTimeOut) {
  expectBodyPasses([] {
    OtherProcess reader(VLIB_LOCK_PW | VLIB_LOCK_SHARED);
    CHECK(reader.held());
    auto start = std::chrono::steady_clock::now();
    CHECK(ErrVLIBFileLock(VLIB_LOCK_PW | VLIB_LOCK_EXCLUSIVE, 0) == -1);
    CHECK(VLIBErrGet() == VLIB_ERR_LOCK);
    CHECK(secondsSince(start) < 0.5);
    CHECK(!otherProcessCanLock(VLIB_LOCK_PW | VLIB_LOCK_EXCLUSIVE));
    return 0;
  });
}

// Timeout 1 must wait about a second, between 0.95 and 3 s, before giving up with VLIB_ERR_LOCK.
TEST(FileLock, WaitEndsWithTheTimeOut) {
  expectBodyPasses([] {
    OtherProcess writer(VLIB_LOCK_VELTINFO | VLIB_LOCK_EXCLUSIVE);
    CHECK(writer.held());
    auto start = std::chrono::steady_clock::now();
    CHECK(ErrVLIBFileLock(VLIB_LOCK_VELTINFO | VLIB_LOCK_SHARED, 1) == -1);
    CHECK(VLIBErrGet() == VLIB_ERR_LOCK);
    double waited = secondsSince(start);
    CHECK(waited >= 0.95 && waited < 3);

    writer.release();
    CHECK(ErrVLIBFileLock(VLIB_LOCK_VELTINFO | VLIB_LOCK_SHARED, 0) == 0);
    return 0;
  });
}

// The waiter is forked and asks with a 5 s timeout. It must succeed soon after the holder lets go
// at about 0.3 s.
TEST(FileLock, WaitingRequestGetsTheLockOnceTheHolderLetsGo) {
  expectBodyPasses([] {
    OtherProcess writer(VLIB_LOCK_SMB | VLIB_LOCK_EXCLUSIVE);
    CHECK(writer.held());
    pid_t waiter = fork();
    if (waiter == 0) {
      VLIBFileLockCloseAll();
      _exit(ErrVLIBFileLock(VLIB_LOCK_SMB | VLIB_LOCK_EXCLUSIVE, 5) == 0 ? 0 : 1);
    }
    usleep(300000);
    writer.release();
    int status = 0;
    waitpid(waiter, &status, 0);
    CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return 0;
  });
}

TEST(FileLock, NestedTakingsNeedAsManyReleases) {
  expectBodyPasses([] {
    // Taking the same request twice raises a count. The first unlock leaves the lock held, and
    // only the second frees it for others.
    CHECK(ErrVLIBFileLock(0x15, 0) == 0);
    CHECK(ErrVLIBFileLock(0x15, 0) == 0);
    CHECK(VLIBFileUnlock(0x10) == 0);
    CHECK(!otherProcessCanLock(0x16));
    CHECK(VLIBFileUnlock(0x10) == 0);
    CHECK(otherProcessCanLock(0x16));
    return 0;
  });
}

// Asking for exclusive while holding shared fails at once even with a 5 s timeout, and the shared
// hold stays as it was.
TEST(FileLock, ExclusiveWhileHoldingSharedFailsAtOnceAndKeepsTheHold) {
  expectBodyPasses([] {
    CHECK(ErrVLIBFileLock(0x15, 0) == 0);
    auto start = std::chrono::steady_clock::now();
    CHECK(ErrVLIBFileLock(0x16, 5) == -1);
    CHECK(VLIBErrGet() == VLIB_ERR_LOCK);
    CHECK(secondsSince(start) < 0.5);
    CHECK(otherProcessCanLock(0x15));
    CHECK(!otherProcessCanLock(0x16));
    CHECK(VLIBFileUnlock(0x10) == 0);  // one release: the count was not raised
    CHECK(otherProcessCanLock(0x16));
    return 0;
  });
}

// The later request does not weaken the hold. Two unlocks are needed, and others stay out until
// the second.
TEST(FileLock, SharedWhileHoldingExclusiveStaysExclusiveAndCounts) {
  expectBodyPasses([] {
    CHECK(ErrVLIBFileLock(0x16, 0) == 0);
    CHECK(ErrVLIBFileLock(0x15, 0) == 0);
    CHECK(VLIBFileUnlock(0x10) == 0);
    CHECK(!otherProcessCanLock(0x15));
    CHECK(VLIBFileUnlock(0x10) == 0);
    CHECK(otherProcessCanLock(0x15));
    return 0;
  });
}

// A multi-lock that fails must undo exactly what it added. After one unlock for the earlier hold,
// every part is free again.
TEST(FileLock, FailedMultiLockGivesBackExactlyWhatItTook) {
  expectBodyPasses([] {
    CHECK(ErrVLIBFileLock(0x15, 0) == 0);  // held before: must stay at one level
    {
      OtherProcess groups(0x26);
      CHECK(groups.held());
      CHECK(ErrVLIBFileLock(0x75, 0) == -1);  // pw counted, gr busy
      CHECK(ErrVLIBFileLock(0x75, 1) == -1);
      CHECK(otherProcessCanLock(0x45));  // smb was never kept
    }
    CHECK(VLIBFileUnlock(0x10) == 0);
    CHECK(otherProcessCanLock(0x76));
    return 0;
  });
}

// The waiter keeps retrying for up to 2 s and is expected to fail. It exits 0 on that failure.
TEST(FileLock, WaitingRequestHoldsNothingBetweenItsAttempts) {
  expectBodyPasses([] {
    OtherProcess groups(0x26);
    CHECK(groups.held());
    pid_t waiter = fork();
    if (waiter == 0) {
      VLIBFileLockCloseAll();
      _exit(ErrVLIBFileLock(0x35, 2) == -1 ? 0 : 1);  // takes pw, finds gr busy, over and over
    }
    usleep(300000);
    // The waiter holds pw only for a moment inside each attempt.
    bool passwordFileFree = false;
    // Polls up to 20 times, 10 ms apart, to catch a moment between the waiter's attempts when it
    // holds nothing.
    for (int tries = 0; tries < 20 && !passwordFileFree; ++tries) {
      passwordFileFree = otherProcessCanLock(0x16);
      if (!passwordFileFree) usleep(10000);
    }
    CHECK(passwordFileFree);
    int status = 0;
    CHECK(waitpid(waiter, &status, 0) == waiter);
    CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return 0;
  });
}

TEST(FileLock, RequestsThatCanNeverBeGranted) {
  expectBodyPasses([] {
    // An unknown resource bit and a negative timeout both fail with VLIB_ERR_LOCK. A mode value
    // other than shared or exclusive fails with VLIB_ERR_BAD_PARAMETER.
    CHECK(ErrVLIBFileLock(0x1000000 | VLIB_LOCK_SHARED, 0) == -1);  // no such resource
    CHECK(VLIBErrGet() == VLIB_ERR_LOCK);
    CHECK(ErrVLIBFileLock(VLIB_LOCK_PW | VLIB_LOCK_SHARED, -1) == -1);
    CHECK(VLIBErrGet() == VLIB_ERR_LOCK);
    CHECK(ErrVLIBFileLock(VLIB_LOCK_PW | 2, 0) == -1);  // blocking flock is not offered
    CHECK(VLIBErrGet() == VLIB_ERR_BAD_PARAMETER);
    // Unlocking what is not held still returns 0 and changes nothing.
    CHECK(VLIBFileUnlock(VLIB_LOCK_PW | VLIB_LOCK_GR) == 0);  // nothing held: no change
    CHECK(otherProcessCanLock(0x36));
    return 0;
  });
}

// CloseAll drops even a count of two. A later taking starts again from zero, so one unlock frees
// it.
TEST(FileLock, CloseAllLeavesNothingHeld) {
  expectBodyPasses([] {
    CHECK(ErrVLIBFileLock(0x76, 0) == 0);
    CHECK(ErrVLIBFileLock(0x76, 0) == 0);
    CHECK(VLIBFileLockCloseAll() == 0);
    CHECK(otherProcessCanLock(0x76));
    CHECK(ErrVLIBFileLock(0x76, 0) == 0);
    CHECK(VLIBFileUnlock(0x70) == 0);
    CHECK(otherProcessCanLock(0x76));
    return 0;
  });
}

TEST(FileLockFolder, MissingFolderAndFilesAreCreated) {
  ApplianceRoot root;
  auto result = root.runBody([] {
    CHECK(ErrVLIBFileLock(VLIB_LOCK_HOTSWAP | VLIB_LOCK_EXCLUSIVE, 0) == 0);
    return 0;
  });
  ASSERT_EQ(result.exitStatus, 0);
  struct stat info;
  ASSERT_EQ(lstat(root.hostPath("/tmp/lock").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // The lock folder is created with mode 0755, and each name in the list below exists as a file.
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  for (const char *name : {"lock_veltinfo", "lock_pw", "lock_gr", "lock_rc", "lock_host", "lock_smb", "lock_exports",
                           "lock_nw", "lock_apple", "lock_snmp", "lock_win", "lock_tapebkp", "lock_connect",
                           "lock_usbidmap", "lock_duseruid", "lock_dusergid", "lock_fstab", "lock_hotswap"}) {
    EXPECT_TRUE(root.exists(std::string("/tmp/lock/") + name)) << name;
  }
}

TEST(FileLockFolder, ExistingLockFileKeepsItsContent) {
  ApplianceRoot root;
  root.makeFolder("/tmp/lock", 0755);
  root.writeFile("/tmp/lock/lock_pw", "kept");
  // Taking a lock must not truncate an existing lock file.
  auto result = root.runBody([] { return ErrVLIBFileLock(0x16, 0) == 0 ? 0 : 1; });
  ASSERT_EQ(result.exitStatus, 0);
  EXPECT_EQ(root.readFile("/tmp/lock/lock_pw"), "kept");
}

// Once VLIBFileLockCheckDir has made the files, a child switched to uid and gid 65534 can take and
// release a lock. Exit codes 1 to 3 tell which step failed.
TEST(FileLockFolder, ProcessesWithoutRootTakeLocksOnceTheFilesExist) {
  expectBodyPasses([] {
    CHECK(VLIBFileLockCheckDir() == 0);
    pid_t user = fork();
    if (user == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
      if (ErrVLIBFileLock(0x15, 0) != 0) _exit(2);
      _exit(VLIBFileUnlock(0x10) == 0 ? 0 : 3);
    }
    int status = 0;
    CHECK(waitpid(user, &status, 0) == user);
    CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return 0;
  });
}

// One setup that must make locking fail: prepare shapes the root before the body runs, and code is
// the error the body expects.
struct RefusedForm {
  const char *name;
  std::function<void(ApplianceRoot &)> prepare;
  VLIBERRCODE code;
};

// Forms of the folder itself fail with VLIB_ERR_LOCK_FOLDER, and forms of a single lock file fail
// with VLIB_ERR_OPEN. The check call reports -1 for each.
TEST(FileLockFolder, UntrustedFormsAreRefused) {
  const RefusedForm forms[] = {
      {"folder is a link",
       [](ApplianceRoot &root) {
         root.makeFolder("/tmp/elsewhere", 0755);
         // The relative target resolves inside /tmp of the root, beside the expected folder.
         std::filesystem::create_symlink("elsewhere", root.hostPath("/tmp/lock"));
       },
       VLIB_ERR_LOCK_FOLDER},
      {"folder writable by others", [](ApplianceRoot &root) { root.makeFolder("/tmp/lock", 0777); },
       VLIB_ERR_LOCK_FOLDER},
      {"folder owned by another user",
       [](ApplianceRoot &root) {
         root.makeFolder("/tmp/lock", 0755);
         ASSERT_EQ(chown(root.hostPath("/tmp/lock").c_str(), 1000, 1000), 0);
       },
       VLIB_ERR_LOCK_FOLDER},
      {"plain file in place of the folder", [](ApplianceRoot &root) { root.writeFile("/tmp/lock", ""); },
       VLIB_ERR_LOCK_FOLDER},
      {"lock file is a link",
       [](ApplianceRoot &root) {
         root.makeFolder("/tmp/lock", 0755);
         root.writeFile("/etc/target", "precious");
         std::filesystem::create_symlink("/etc/target", root.hostPath("/tmp/lock/lock_pw"));
       },
       VLIB_ERR_OPEN},
      {"lock file is a folder",
       [](ApplianceRoot &root) {
         root.makeFolder("/tmp/lock", 0755);
         root.makeFolder("/tmp/lock/lock_gr", 0755);
       },
       VLIB_ERR_OPEN},
      {"lock file is a fifo",
       [](ApplianceRoot &root) {
         root.makeFolder("/tmp/lock", 0755);
         ASSERT_EQ(mkfifo(root.hostPath("/tmp/lock/lock_smb").c_str(), 0644), 0);
       },
       VLIB_ERR_OPEN},
  };
  for (const RefusedForm &form : forms) {
    SCOPED_TRACE(form.name);
    ApplianceRoot root;
    form.prepare(root);
    auto result = root.runBody([&] {
      CHECK(ErrVLIBFileLock(0x16, 0) == -1);
      CHECK(VLIBErrGet() == form.code);
      CHECK(VLIBFileLockCheckDir() == -1);
      return 0;
    });
    EXPECT_EQ(result.exitStatus, 0) << "failed check at line " << result.exitStatus;
    // The link's target must keep its content. value_or lets forms that never create /etc/target
    // pass this check.
    EXPECT_EQ(root.readFileIfExists("/etc/target").value_or("precious"), "precious");
  }
}

}  // namespace
