/*
 * Adds the names in *names to the FTP chroot list in one rewrite. Every name is first checked to
 * be a listable line. The existing list is then copied unchanged, and any name already there
 * (compared without case) is removed from *names as the copy meets it. Whatever remains in *names
 * is appended, and a missing list is created.
 */
#include <errno.h>

#include <cstdio>
#include <cstring>

#include "ftp_internal.h"
#include "velt/ftp.h"
#include "vlib/error.h"
#include "vlib/szlist.h"

constexpr const char *kSource = "ftp_add_chroot_user";

namespace {

// A name must stay one name line of the list.
bool IsListableName(const char *name) {
  // A leading '#' would be read back as a comment, and a line break would split the name into two
  // lines.
  return name[0] != '\0' && name[0] != '#' && std::strpbrk(name, "\r\n") == nullptr;
}

}  // namespace

int VELTFTPAddChrootUser(VLIBSZLIST **names) {
  if (names == nullptr || *names == nullptr) return -1;
  for (int i = 0; i < (*names)->count; ++i) {
    if (!IsListableName(SzVLIBSzListGet(*names, i))) {
      VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
      return -1;
    }
  }
  std::FILE *input = std::fopen(VELT_FTP_CHROOT_LIST, "re");
  // Only a missing list is made anew; any other failure leaves it alone.
  if (input == nullptr && errno != ENOENT) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  VLIBSZLIST *list = *names;
  int result = FtpIRewriteChrootList(
      input,
      [list](const std::string &name) {
        int listed = VLIBSzListCaseFind(list, name.c_str());
        if (listed >= 0) SzVLIBSzListRemove(list, listed);
        return true;
      },
      [list](std::FILE *output) {
        for (int i = 0; i < list->count; ++i)
          if (std::fprintf(output, "%s\n", SzVLIBSzListGet(list, i)) < 0) return false;
        return true;
      });
  if (input != nullptr) std::fclose(input);
  return result;
}
