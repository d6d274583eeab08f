/*
 * Moves the FTP service's denied addresses to the auto-block list. The deny list is enumerated and
 * sorted, and the old automatic-deny key becomes auto-block settings. Each address is then added,
 * and the deny list is cleared only if every addition worked.
 */
#include <syslog.h>

#include <memory>

#include "config_migration.h"
#include "velt/autoblock.h"
#include "velt/ftp.h"
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/szlist.h"

namespace {

constexpr const char *kVeltInfo = "/etc/veltinfo.conf";

struct ListFree {
  void operator()(VLIBSZLIST *list) const { VLIBSzListFree(list); }
};

// The FTP service's own automatic deny becomes the auto-block settings it
// stood for.
void ConvertAutoDenySetting() {
  if (VLIBFileCheckKeyValue(kVeltInfo, "ftpipautodeny", "yes", 0) == 1) {
    VELTAUTOBLOCKCONF settings{.attempts = 5, .attemptMin = 10, .expiredDays = 0, .notify = 0};
    if (VELTAutoBlockConfSet(&settings) < 0)
      syslog(LOG_ERR, "%s:%d Failed to set autoblock config.", "updater", __LINE__);
  }
  // The key goes in every case, also when it was not "yes" or the settings could not be set.
  VLIBFileRemoveKey(kVeltInfo, "ftpipautodeny");
}

}  // namespace

int AutoBlockConvertFTPBlockIP(void) {
  VLIBSZLIST *addresses = PslVLIBSzListAlloc(1024);
  if (addresses == nullptr) {
    syslog(LOG_ERR, "%s:%d Out of memory!!", "updater", __LINE__);
    return -1;
  }
  int count = ConnSecurityDenyIPEnum(&addresses);
  // From here the list is owned whatever count is, so it is freed on every return. It is taken
  // after the call because ConnSecurityDenyIPEnum gets its address and may replace it.
  std::unique_ptr<VLIBSZLIST, ListFree> owner(addresses);
  if (count < 0) {
    syslog(LOG_ERR, "%s:%d Failed to get FTP blocked ip list.", "updater", __LINE__);
    return -1;
  }
  // With no denied addresses, the automatic-deny key is left as it is.
  if (count == 0) return 0;
  VLIBSzListSort(addresses, 1);

  ConvertAutoDenySetting();
  bool allAdded = true;
  for (int i = 0; i < count; ++i) {
    const char *address = SzVLIBSzListGet(addresses, i);
    if (VELTAutoBlockIPAdd(address) == 0) continue;
    syslog(LOG_ERR, "%s:%d VELTAutoBlockIPAdd() failed!! szIP=[%s], velterr=[0x%04X]", "updater", __LINE__, address,
           VLIBErrGet());
    allAdded = false;
  }
  // The deny list is emptied only when every address is blocked the new way.
  if (!allAdded) return 0;
  // The same list that was just added is deleted, so only those addresses leave the deny list.
  if (ConnSecurityDenyIPDelete(addresses) < 0) {
    syslog(LOG_ERR, "%s:%d Failed to delete FTP blocked hosts. velterr=[0x%04X]", "updater", __LINE__, VLIBErrGet());
    return -1;
  }
  return 0;
}
