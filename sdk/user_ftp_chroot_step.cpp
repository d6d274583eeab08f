/*
 * Carries user renames into the FTP chroot user list. It enumerates the chroot users, pairs each
 * applied rename whose old name is in that list with its new name, and passes both lists to
 * FtpIRenameChrootUsers in one call. Returns 0 or -1, and nothing is renamed when an allocation,
 * the enumeration or a push fails.
 */
#include <syslog.h>

#include <cstring>

#include "ftp_internal.h"
#include "user_set_steps.h"
#include "velt/ftp.h"
#include "vlib/error.h"
#include "vlib/szlist.h"

constexpr const char *kSource = __FILE_NAME__;

int UserFtpChrootStep(const char *const *oldNames, VELTUSER *const *users, const unsigned char *applied, int count) {
  VLIBSZLIST *listed = PslVLIBSzListAlloc(1024);
  VLIBSZLIST *removed = PslVLIBSzListAlloc(1024);
  VLIBSZLIST *added = PslVLIBSzListAlloc(1024);
  int result = 0;
  if (listed == nullptr || removed == nullptr || added == nullptr) {
    syslog(LOG_ERR, "%s:%d Failed to malloc list.", kSource, __LINE__);
    result = -1;
  } else {
    // The sort mode is set on the empty list before VELTFTPEnumChrootUser fills it.
    VLIBSzListSort(listed, VLIB_SZLIST_SORT_CASE);
    if (VELTFTPEnumChrootUser(&listed) < 0) {
      syslog(LOG_ERR, "%s:%d VELTFTPEnumChrootUser failed!! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
      result = -1;
    }
  }
  for (int i = 0; result == 0 && i < count; ++i) {
    // Skipped: entries not applied, new users with no old name, unchanged names, and old names not
    // found in the chroot list by VLIBSzListCaseFind.
    if (!applied[i] || oldNames[i] == nullptr || strcmp(oldNames[i], users[i]->szName) == 0 ||
        VLIBSzListCaseFind(listed, oldNames[i]) < 0)
      continue;
    // removed and added stay parallel, so index i of each is one rename.
    if (VLIBSzListPush(&removed, oldNames[i]) < 0 || VLIBSzListPush(&added, users[i]->szName) < 0) {
      syslog(LOG_ERR, "%s:%d VLIBSzListPush failed!! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
      result = -1;
    }
  }
  // Called only when at least one rename was collected.
  if (result == 0 && removed->count > 0 && FtpIRenameChrootUsers(removed, added) != 0) {
    syslog(LOG_ERR, "%s:%d rename in the chroot list failed!! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    result = -1;
  }
  VLIBSzListFree(listed);
  VLIBSzListFree(removed);
  VLIBSzListFree(added);
  return result;
}
