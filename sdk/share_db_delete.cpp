#include <syslog.h>

#include <cstring>

#include "share_internal.h"
#include "velt/store.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTShareDBDelete(VELTSHAREDB *handle, const char *name) {
  if (handle == nullptr || handle->pShare == nullptr || name == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  char key[VELT_SHARE_KEY_MAX];
  if (ShareKeyFromName(name, key) < 0) {
    syslog(LOG_ERR, "%s:%d VLIBUnicodeUTF8StrUpper [%s] failed.", kSource, __LINE__, name);
    return -1;
  }
  if (VELTStoreChangeBegin(handle->pShare) != 0) return -1;
  if (VELTBDbDelete(handle->pShare, key, static_cast<int>(strlen(key)) + 1) != 0) return -1;
  // A section of the same name that could not be read would otherwise come
  // back as the share at the next build.
  if (ShareKeptSectionsDelete(handle->pShare, key) != 0) {
    VLIBERRCODE code = VLIBErrGet();
    VELTStoreMarkIncomplete(handle->pShare);
    VLIBErrSetCode(code);
    return -1;
  }
  return 0;
}
