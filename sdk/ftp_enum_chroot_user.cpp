/*
 * Appends the names of the FTP chroot list to *names and returns the resulting count of *names, or
 * -1. Names holding a backslash are domain names. They are skipped unless "enableduserhome" is
 * "yes" in "/etc/veltinfo.conf"; otherwise they are gathered in a separate list and merged in with
 * PslVLIBSzListOr after the read.
 */
#include <errno.h>
#include <syslog.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ftp_internal.h"
#include "velt/ftp.h"
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/szlist.h"

constexpr const char *kSource = "ftp_enum_chroot_user";

int VELTFTPEnumChrootUser(VLIBSZLIST **names) {
  if (names == nullptr || *names == nullptr) return -1;
  bool withDomainUsers = VLIBFileCheckKeyValue("/etc/veltinfo.conf", "enableduserhome", "yes", 0) == 1;
  std::FILE *input = std::fopen(VELT_FTP_CHROOT_LIST, "re");
  if (input == nullptr) {
    if (errno == ENOENT) return 0;
    syslog(LOG_ERR, "%s(%d) fopen failed!! err=[%s]\n", kSource, __LINE__, std::strerror(errno));
    return -1;
  }
  VLIBSZLIST *domainNames = PslVLIBSzListAlloc(VLIB_SZLIST_MIN_SIZE);
  if (domainNames == nullptr) {
    syslog(LOG_ERR, "%s (%d) Failed to malloc for list.", kSource, __LINE__);
    std::fclose(input);
    return -1;
  }
  // Both lists are put in case-insensitive sort mode for the pushes and set back to unsorted after
  // the read, before the merge.
  VLIBSzListSort(*names, VLIB_SZLIST_SORT_CASE);
  VLIBSzListSort(domainNames, VLIB_SZLIST_SORT_CASE);
  int result = 0;
  std::string name;
  for (int got; result == 0 && (got = FtpIReadChrootName(input, name)) != 0;) {
    if (got < 0) {
      result = -1;
      break;
    }
    bool domain = name.find('\\') != std::string::npos;
    if (domain && !withDomainUsers) continue;
    if (VLIBSzListPush(domain ? &domainNames : names, name.c_str()) < 0) {
      syslog(LOG_ERR, "%s(%d) VLIBSzListPush failed!! err=[%d]", kSource, __LINE__, VLIBErrGet());
      result = -1;
    }
  }
  std::fclose(input);
  VLIBSzListSort(*names, VLIB_SZLIST_UNSORTED);
  VLIBSzListSort(domainNames, VLIB_SZLIST_UNSORTED);
  // The merge runs only when domain names were allowed and nothing failed before it.
  if (result == 0 && withDomainUsers && PslVLIBSzListOr(names, domainNames, 0) == nullptr) result = -1;
  VLIBSzListFree(domainNames);
  return result == 0 ? (*names)->count : -1;
}
