// The account files on a volume that is full: a user change, a group change
// and a share change each fail with 0x2900 when their dump cannot be
// written, and leave "/etc/passwd", "/etc/shadow", "/etc/group" and the
// Samba configuration byte for byte as they were.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "read_whole_file.h"
#include "store_body.h"
#include "account_calls.h"
#include "velt/account.h"
#include "velt/group.h"
#include "velt/share.h"

namespace {

namespace fs = std::filesystem;

const char *const kWatched[] = {"/etc/passwd", "/etc/shadow", "/etc/group", "/usr/velt/etc/smb.conf"};

// Puts a small memory volume in place of folder, with folder's files on it.
bool MountSmallVolume(const char *folder) {
  std::string saved = std::string("/tmp/saved") + folder;
  std::error_code error;
  fs::create_directories(saved, error);
  fs::copy(folder, saved, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
  if (error || mount("tmpfs", folder, "tmpfs", 0, "size=256k") != 0) return false;
  fs::copy(saved, folder, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
  return !error;
}

// Writes a file into folder until its volume has no byte left.
bool FillVolume(const char *folder) {
  std::string path = std::string(folder) + "/.filler";
  FILE *filler = fopen(path.c_str(), "w");
  if (filler == nullptr) return false;
  static const std::vector<char> block(4096, 'x');
  while (fwrite(block.data(), 1, block.size(), filler) == block.size()) {
  }
  while (fputc('x', filler) != EOF && fflush(filler) == 0) {
  }
  bool full = errno == ENOSPC;
  fclose(filler);
  return full;
}

std::vector<std::string> Watched() {
  std::vector<std::string> texts;
  for (const char *path : kWatched) texts.push_back(ReadWholeFileOrEmpty(path));
  return texts;
}

int SetMembers(const char *name, const char *const *members) {
  VELTGROUP *group = nullptr;
  int result = -1;
  if (VELTGroupGet(name, &group) == 0 && VELTGroupAlloc2(&group, name, group->gid, members) == 0)
    result = VELTGroupSet(name, group);
  VELTGroupFree(group);
  return result;
}

int AddShareAndDump() {
  VELTSHAREDB *shares = VELTShareDBOpen();
  if (shares == nullptr) return -2;
  VELTSHARE share{};
  share.szName = const_cast<char *>("media");
  share.szPath = const_cast<char *>("/volume1/media");
  share.fType = VELT_SHARE_READ_WRITE;
  share.browseable = 1;
  int result = VELTShareDBSet(shares, nullptr, &share) == 0 ? VELTShareDBDump(shares) : -2;
  VELTShareDBClose(shares);
  return result;
}

const char *const kMembers[] = {"user0000", "user0001", nullptr};

struct FullCase {
  const char *what;
  std::function<int()> change;
};

TEST(AccountFullVolume, DumpsFailWithNoSpaceAndLeaveTheFilesAsTheyWere) {
  approot::ApplianceRoot root;
  InstallUserFiles(root, userfixture::Generate(12, 0, false));
  root.writeFile("/etc/group", "root:x:0:\nusers:x:100:\nstaff:x:65536:user0000\n");
  root.writeFile("/etc/group_desc", "staff:Staff members\n");
  const FullCase cases[] = {
      {"user change", [] { return DescribeUser("user0000", "moved to the second floor"); }},
      {"group change", [] { return SetMembers("staff", kMembers); }},
      {"share change", [] { return AddShareAndDump(); }},
  };
  auto result = root.runBody([&cases] {
    STORE_CHECK(MountSmallVolume("/etc") && MountSmallVolume("/usr/velt/etc"));
    // The stores are built (under "/tmp", which has room) before the
    // volumes fill.
    VELTUserDBClose(VELTUserDBOpen());
    VELTGroupDBClose(VELTGroupDBOpen());
    VELTShareDBClose(VELTShareDBOpen());
    STORE_CHECK(FillVolume("/etc") && FillVolume("/usr/velt/etc"));
    const std::vector<std::string> before = Watched();
    for (const FullCase &c : cases) {
      VLIBErrSetCode(0);
      int changed = c.change();
      if (changed != -1 || VLIBErrGet() != VLIB_ERR_NO_SPACE)
        fprintf(stderr, "%s: %d with 0x%04X\n", c.what, changed, VLIBErrGet());
      STORE_CHECK(changed == -1 && VLIBErrGet() == VLIB_ERR_NO_SPACE);
      STORE_CHECK(Watched() == before);
    }
    return 0;
  });
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
}

}  // namespace
