/*
 * Removes from the FTP chroot list every name found in names (compared without case). The rewrite
 * keeps all other lines and appends nothing. A missing list leaves nothing to remove and gives 0.
 */
#include <errno.h>
#include <syslog.h>

#include <cstdio>
#include <cstring>

#include "ftp_internal.h"
#include "velt/ftp.h"
#include "vlib/error.h"
#include "vlib/szlist.h"

constexpr const char *kSource = "ftp_delete_chroot_user";

int VELTFTPDeleteChrootUser(VLIBSZLIST *names) {
  if (names == nullptr) return -1;
  std::FILE *input = std::fopen(VELT_FTP_CHROOT_LIST, "re");
  if (input == nullptr) {
    if (errno == ENOENT) return 0;
    syslog(LOG_ERR, "%s(%d) fopen failed!! err=[%s]\n", __func__, __LINE__, std::strerror(errno));
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  int result = FtpIRewriteChrootList(
      input, [names](const std::string &name) { return VLIBSzListCaseFind(names, name.c_str()) < 0; },
      [](std::FILE *) { return true; });
  std::fclose(input);
  return result;
}
