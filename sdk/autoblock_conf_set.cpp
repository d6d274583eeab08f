/*
 * Saves the auto-block settings in three steps: it reads the stored values, puts only the fields
 * that differ into a hash of strings, and sets those keys in /etc/veltinfo.conf under an exclusive
 * lock. On success it calls AutoBlockServicesHup, also when no field differed.
 */
#include <syslog.h>

#include <string>

#include "velt/autoblock.h"
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/lock.h"
#include "vlib/section.h"
#include "vlib/szhash.h"

constexpr const char *kSource = "autoblock_conf_set";

namespace {

constexpr const char *kSettingsFile = "/etc/veltinfo.conf";
constexpr int kLockSeconds = 5;

// Puts the fields of wanted that differ from stored into changes.
int CollectChanges(const VELTAUTOBLOCKCONF &wanted, const VELTAUTOBLOCKCONF &stored, VLIBSZHASH **changes) {
  struct Number {
    const char *key;
    int32_t wanted, stored;
  } numbers[] = {{"autoblock_attempts", wanted.attempts, stored.attempts},
                 {"autoblock_attempt_min", wanted.attemptMin, stored.attemptMin},
                 {"autoblock_expriedday", wanted.expiredDays, stored.expiredDays}};
  // E.g. a wanted attempts of 5 over a stored 3 puts autoblock_attempts=5, while equal fields stay
  // out of the hash.
  for (const Number &number : numbers)
    if (number.wanted != number.stored &&
        VLIBSzHashSetValue(changes, number.key, std::to_string(number.wanted).c_str()) < 0)
      return -1;
  // notify is compared as a flag, so a stored 2 and a wanted 1 make no change, and it is written
  // as "yes" or "no".
  if ((wanted.notify != 0) != (stored.notify != 0) &&
      VLIBSzHashSetValue(changes, "autoblock_notify", wanted.notify != 0 ? "yes" : "no") < 0)
    return -1;
  return 0;
}

}  // namespace

int VELTAutoBlockConfSet(const VELTAUTOBLOCKCONF *conf) {
  if (conf == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  VLIBSZHASH *changes = VLIBSzHashAlloc(VLIB_SZHASH_MIN_HEAP);
  if (changes == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  VELTAUTOBLOCKCONF stored{};
  // The stored values are read under VELTAutoBlockConfGet's own shared lock, which is released
  // before the exclusive lock below is taken.
  if (VELTAutoBlockConfGet(&stored) != 0) {
    syslog(LOG_ERR, "%s:%d Fail to get original auto block configuration from /etc/veltinfo.conf, velterr=[0x%04X]",
           kSource, __LINE__, VLIBErrGet());
    VLIBSzHashFree(changes);
    return -1;
  }
  if (CollectChanges(*conf, stored, &changes) != 0) {
    VLIBSzHashFree(changes);
    // Only a failed hash set makes CollectChanges fail, hence out of memory.
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  int result = -1;
  if (ErrVLIBFileLock(VLIB_LOCK_VELTINFO | VLIB_LOCK_EXCLUSIVE, kLockSeconds) != 0) {
    syslog(LOG_ERR, "%s:%d ErrVLIBFileLock() failed!! file=[%s], velterr=[0x%04X]", kSource, __LINE__, kSettingsFile,
           VLIBErrGet());
  } else {
    if (VLIBFileSetKeys(kSettingsFile, changes, nullptr, VLIB_QUOTED_KEY_VALUE_FORMAT) < 0) {
      syslog(LOG_ERR, "%s:%d VLIBFileSetKeys() failed!! szFile=[%s], velterr=[0x%04X]", kSource, __LINE__,
             kSettingsFile, VLIBErrGet());
    } else {
      result = 0;
    }
    // Saved so that the unlock cannot overwrite a failure's code.
    VLIBERRCODE code = VLIBErrGet();
    VLIBFileUnlock(VLIB_LOCK_VELTINFO);
    VLIBErrSetCode(code);
  }
  VLIBSzHashFree(changes);
  // The FTP daemon reloads also when nothing changed: callers use the call
  // to make it pick up the list.
  if (result == 0) AutoBlockServicesHup();
  return result;
}
