// Every rewrite of a shared file, killed at random moments: the file left
// behind is always the old or the new one, whole.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <string>

#include "approot/appliance_root.h"
#include "read_whole_file.h"
#include "velt/backup.h"
#include "velt/ftp.h"
#include "velt/rsync.h"
#include "velt/schedule.h"
#include "velt/share.h"
#include "vlib/szlist.h"

namespace {

using approot::ApplianceRoot;

struct RewriteCase {
  const char *name;
  const char *path;
  const char *initial;
  std::function<void(int)> toggle;  // writes state 0 or 1
};

// gtest calls this overload to label each instance by its case name rather than dumping the
// struct's bytes.
void PrintTo(const RewriteCase &param, std::ostream *out) { *out << param.name; }

class KilledRewrite : public testing::TestWithParam<RewriteCase> {};

TEST_P(KilledRewrite, LeavesTheOldOrTheNewFile) {
  ApplianceRoot root;
  // Two of the cases write under /usr/velt/etc, so the folder has to exist before the initial file
  // is placed.
  root.makeFolder("/usr/velt/etc");
  // The initial file is written with mode 0600 before the body runs, so every case starts from a
  // file that neither toggle state has produced.
  root.writeFile(GetParam().path, GetParam().initial, 0600);
  const RewriteCase &param = GetParam();
  // The lambda's return value arrives as result.exitStatus: 0 means every round passed, 1 means a
  // torn file, and 90 means the case cannot tell its states apart.
  auto result = root.runBody([&param] {
    param.toggle(0);
    std::string first = ReadWholeFileOrEmpty(param.path);
    param.toggle(1);
    std::string second = ReadWholeFileOrEmpty(param.path);
    // When state 0 and state 1 write identical files, every read would match and the test would
    // prove nothing, so such a case fails with 90.
    if (first == second) return 90;
    // A fixed seed makes the kill moments the same on every run, so a failing round can be
    // reproduced.
    std::mt19937 random(3);
    for (int round = 0; round < 25; ++round) {
      pid_t child = fork();
      if (child == 0) {
        // The child never leaves this loop; it rewrites the file back and forth until SIGKILL
        // lands, which can happen in the middle of any write.
        for (int i = 0;; ++i) param.toggle(i % 2);
      }
      // random() % 15000 plus 500 gives a delay from 500 to 15499 microseconds, which spreads the
      // kill over different stages of a rewrite.
      usleep(500 + random() % 15000);
      kill(child, SIGKILL);
      // The child is reaped before the file is read, so no write can still be in progress while
      // the content is checked.
      waitpid(child, nullptr, 0);
      std::string now = ReadWholeFileOrEmpty(param.path);
      // Any content other than the two complete versions, such as a truncated or mixed file, fails
      // the round and prints what was left.
      if (now != first && now != second) {
        std::fprintf(stderr, "round %d left:\n%s\n", round, now.c_str());
        return 1;
      }
    }
    return 0;
  });
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
}

// VLIBSzListPush takes the list's address, so it can hand back a different list pointer; the
// pointer returned here is the one the caller frees.
VLIBSZLIST *OneName(const char *name) {
  VLIBSZLIST *list = PslVLIBSzListAlloc(VLIB_SZLIST_MIN_SIZE);
  VLIBSzListPush(&list, name);
  return list;
}

INSTANTIATE_TEST_SUITE_P(
    Files, KilledRewrite,
    testing::Values(RewriteCase{"Crontab", "/etc/crontab", "# jobs\n0\t3\t*\t*\t*\troot\t/bin/other\n",
                                [](int state) {
                                  VELTSCHEDULE schedule{};
                                  // 127 sets all seven weekday bits, and only the minute changes
                                  // between the two states, so both toggles rewrite the same job
                                  // line.
                                  schedule.weekdays = 127;
                                  schedule.minute = state;
                                  std::strcpy(schedule.command, "/usr/velt/bin/netbkp set");
                                  VELTScheduleSet(&schedule);
                                }},
                    RewriteCase{"NetworkBackupSets", "/etc/veltnetbkp.conf", "[daily]\n\tbkp_server=\"a\"\n[weekly]\n",
                                [](int state) {
                                  VELTNETBKPCONF set{};
                                  set.set_name = const_cast<char *>("daily");
                                  // Only the server string differs between the two states; the set
                                  // keeps its name "daily", so each call rewrites that one set.
                                  set.bkp_server = const_cast<char *>(state ? "server-one" : "server-two");
                                  VELTNetBkpConfSetOne("daily", &set);
                                }},
                    RewriteCase{
                        "RsyncSecrets", "/etc/rsyncd.secrets", "root:x\nrsync:y\n",
                        [](int state) { NetBackupSetRsyncdSecrets("rsync", "rsync", state ? "first" : "second"); }},
                    RewriteCase{"ChrootList", "/usr/velt/etc/ftpchroot.conf", "alice\ncarol\n",
                                [](int state) {
                                  VLIBSZLIST *names = OneName("bob");
                                  // State 1 adds "bob" and state 0 deletes him; alice and carol
                                  // stay in both versions of the file.
                                  if (state) {
                                    VELTFTPAddChrootUser(&names);
                                  } else {
                                    VELTFTPDeleteChrootUser(names);
                                  }
                                  VLIBSzListFree(names);
                                }},
                    RewriteCase{"SambaConfiguration", "/usr/velt/etc/smb.conf", "[global]\n\tworkgroup = WG\n",
                                [](int state) {
                                  // Enough shares that a dump takes a while.
                                  VELTSHAREDB *handle = VELTShareDBOpen();
                                  for (int i = 0; handle != nullptr && i < 150; ++i) {
                                    std::string name = "share" + std::to_string(i), path = "/volume1/" + name;
                                    VELTSHARE share{};
                                    share.szName = name.data();
                                    share.szPath = path.data();
                                    // The comment on all 150 shares changes between the two
                                    // states, so the two dumps differ throughout and the dump
                                    // takes long enough to be killed partway through.
                                    share.szComment = const_cast<char *>(state ? "first" : "second");
                                    share.fType = VELT_SHARE_READ_WRITE;
                                    VELTShareDBSet(handle, name.c_str(), &share);
                                  }
                                  // The dump runs only when the open succeeded. With a null handle
                                  // nothing is written, and the two states then read the same,
                                  // which makes the test fail with 90.
                                  if (handle != nullptr) VELTShareDBDump(handle);
                                  VELTShareDBClose(handle);
                                }}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
