/*
 * Renames users in the FTP chroot list in one rewrite. Lines naming any old name (compared without
 * case) are dropped, and the rest are copied and remembered in kept. Each new name not already in
 * kept is then appended once. Checking kept keeps the list free of duplicates when a new name was
 * already listed or appears twice in newNames.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ftp_internal.h"
#include "velt/ftp.h"
#include "vlib/error.h"
#include "vlib/szlist.h"

constexpr const char *kSource = __FILE_NAME__;

int FtpIRenameChrootUsers(const VLIBSZLIST *oldNames, const VLIBSZLIST *newNames) {
  if (oldNames == nullptr || newNames == nullptr) return -1;
  for (int i = 0; i < newNames->count; ++i) {
    const char *name = SzVLIBSzListGet(newNames, i);
    // A name must stay one non-comment line, so an empty name, a leading '#' or a line break is
    // refused.
    if (name[0] == '\0' || name[0] == '#' || std::strpbrk(name, "\r\n") != nullptr) {
      VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
      return -1;
    }
  }
  std::FILE *input = std::fopen(VELT_FTP_CHROOT_LIST, "re");
  if (input == nullptr && errno != ENOENT) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  VLIBSZLIST *kept = PslVLIBSzListAlloc(1024);
  if (kept == nullptr) {
    if (input != nullptr) std::fclose(input);
    return -1;
  }
  int result = FtpIRewriteChrootList(
      input,
      [&](const std::string &name) {
        if (VLIBSzListCaseFind(oldNames, name.c_str()) >= 0) return false;
        VLIBSzListPush(&kept, name.c_str());
        return true;
      },
      [&](std::FILE *output) {
        for (int i = 0; i < newNames->count; ++i) {
          const char *name = SzVLIBSzListGet(newNames, i);
          if (VLIBSzListCaseFind(kept, name) >= 0) continue;
          if (std::fprintf(output, "%s\n", name) < 0) return false;
          VLIBSzListPush(&kept, name);
        }
        return true;
      });
  VLIBSzListFree(kept);
  if (input != nullptr) std::fclose(input);
  return result;
}
