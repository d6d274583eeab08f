/*
 * Sets one key of the appliance settings file while holding its exclusive lock, and writes the
 * value with the quoted key/value format.
 */
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/lock.h"

constexpr const char *kSource = "info_set_key_value";

namespace {

constexpr const char *kSettingsFile = "/etc/veltinfo.conf";
constexpr int kLockSeconds = 5;

}  // namespace

int VELTINFOSetKeyValue(const char *key, const char *value) {
  if (key == nullptr || value == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (ErrVLIBFileLock(VLIB_LOCK_VELTINFO | VLIB_LOCK_EXCLUSIVE, kLockSeconds) != 0) return -1;
  int written = VLIBFileSetKeyValue(kSettingsFile, key, value, VLIB_QUOTED_KEY_VALUE_FORMAT);
  // The write's code is the one the caller needs when both fail.
  VLIBERRCODE writeCode = VLIBErrGet();
  // Once the lock is taken, the unlock runs whatever the write returned, so the lock is released
  // before returning; 0 needs both a positive write result and a clean release.
  int released = VLIBFileUnlock(VLIB_LOCK_VELTINFO);
  if (written < 0) VLIBErrSetCode(writeCode);
  return written > 0 && released == 0 ? 0 : -1;
}
