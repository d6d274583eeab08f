/*
 * Reads the auto-block settings from /etc/veltinfo.conf under a shared lock. The four keys are
 * listed, their values fetched into a hash and parsed into conf, which is written only when the
 * read succeeds. The list and the hash are freed on every path.
 */
#include <syslog.h>

#include <cstdlib>
#include <cstring>

#include "velt/autoblock.h"
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/lock.h"
#include "vlib/szhash.h"
#include "vlib/szlist.h"

constexpr const char *kSource = "autoblock_conf_get";

namespace {

constexpr const char *kSettingsFile = "/etc/veltinfo.conf";
// "autoblock_expriedday" must stay as spelled, because autoblock_conf_set.cpp writes the same key.
constexpr const char *kKeys[] = {"autoblock_attempts", "autoblock_attempt_min", "autoblock_expriedday",
                                 "autoblock_notify"};
constexpr int kLockSeconds = 5;

int32_t Number(const VLIBSZHASH *hash, const char *key) {
  const char *value = SzVLIBSzHashGetValue(hash, key);
  // A missing key reads as 0. strtol gets no end check, so "12abc" gives 12 and "abc" gives 0.
  return value == nullptr ? 0 : static_cast<int32_t>(std::strtol(value, nullptr, 10));
}

}  // namespace

int VELTAutoBlockConfGet(VELTAUTOBLOCKCONF *conf) {
  if (conf == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  VLIBSZLIST *wanted = PslVLIBSzListAlloc(VLIB_SZLIST_MIN_SIZE);
  VLIBSZHASH *values = VLIBSzHashAlloc(VLIB_SZHASH_MIN_HEAP);
  // A failed push drops the list so that the out-of-memory branch below handles it.
  for (const char *key : kKeys)
    if (wanted != nullptr && VLIBSzListPush(&wanted, key) < 0) {
      VLIBSzListFree(wanted);
      wanted = nullptr;
    }
  if (wanted == nullptr || values == nullptr) {
    syslog(LOG_ERR, "%s:%d Out of memory!!", kSource, __LINE__);
    VLIBSzListFree(wanted);
    VLIBSzHashFree(values);
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  int result = -1;
  if (ErrVLIBFileLock(VLIB_LOCK_VELTINFO | VLIB_LOCK_SHARED, kLockSeconds) != 0) {
    syslog(LOG_ERR, "%s:%d ErrVLIBFileLock() failed!! file=[%s], velterr=[0x%04X]", kSource, __LINE__, kSettingsFile,
           VLIBErrGet());
  } else {
    if (VLIBFileGetKeys(kSettingsFile, wanted, &values, "=") < 0) {
      syslog(LOG_ERR, "%s:%d VLIBFileGetKeys() failed!! szFile=[%s], velterr=[0x%04X]", kSource, __LINE__,
             kSettingsFile, VLIBErrGet());
    } else {
      conf->attempts = Number(values, kKeys[0]);
      conf->attemptMin = Number(values, kKeys[1]);
      conf->expiredDays = Number(values, kKeys[2]);
      const char *notify = SzVLIBSzHashGetValue(values, kKeys[3]);
      // Only exactly "yes" turns notify on.
      conf->notify = notify != nullptr && std::strcmp(notify, "yes") == 0 ? 1 : 0;
      result = 0;
    }
    // Saved so that the unlock cannot overwrite a failure's code.
    VLIBERRCODE code = VLIBErrGet();
    VLIBFileUnlock(VLIB_LOCK_VELTINFO);
    VLIBErrSetCode(code);
  }
  VLIBSzListFree(wanted);
  VLIBSzHashFree(values);
  return result;
}
