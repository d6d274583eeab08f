/*
 * Fills the user stores from the system files. Each passwd line goes into the name store under a
 * key made from its name, and the uid store maps each uid back to that key. The next-uid record
 * comes after that, because its fallback reads the uid store. Domain users, the shadow, settings
 * and smbpasswd lines, and the sync time follow in that order. Any failure ends the build, except
 * the domain step.
 */
#include <syslog.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "user_store_internal.h"
#include "vlib/error.h"
#include "vlib/proc.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// Every passwd line under its upper-cased name, and the name under its uid.
int UserDBPasswdBuild(VELTUSERDB *handle) {
  int result = UserFileEachLine(VELT_PASSWD_FILE, [handle](char *line, int) {
    std::string name;
    int uid = 0;
    int parsed = UserPasswdLineParse(line, &name, &uid);
    // A parse result of zero or less is handed back to the walk unchanged. A name too long for a
    // key only skips its own line.
    if (parsed <= 0) return parsed;
    char key[VELT_USER_KEY_MAX];
    int keyLength = UserKeyFromName(name.c_str(), key);
    if (keyLength < 0) {
      syslog(LOG_WARNING, "%s:%d passwd line of uid %d skipped: its name does not fit a key", kSource, __LINE__, uid);
      return 0;
    }
    // Twelve bytes hold any int written in decimal, such as "-2147483648" and its NUL. UserIdKey's
    // return is used as the key length.
    char idKey[12];
    // Both stores keep the name key with its NUL, so a key read from the uid store can be used
    // directly on the name store.
    if (VELTBDbSet(handle->pPWDName, key, keyLength + 1, line, static_cast<int>(strlen(line)) + 1) != 0 ||
        VELTBDbSet(handle->pPWDUID, idKey, UserIdKey(uid, idKey), key, keyLength + 1) != 0) {
      syslog(LOG_ERR, "%s:%d VELTBDbSet() failed! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
      return -1;
    }
    return 0;
  });
  // The walk's -2 is logged as a read failure. Every nonzero result becomes -1.
  if (result == -2) syslog(LOG_ERR, "%s:%d feof failed. errno=%d/%m", kSource, __LINE__, errno);
  return result == 0 ? 0 : -1;
}

// "#CURRENT_UID" from the index line of the settings file, or the largest
// uid when the line is missing or out of range.
int UserDBNextUidBuild(VELTUSERDB *handle) {
  int number = -1;
  if (UserFileEachLine(VELT_USER_CONF_FILE,
                       [&number](char *line, int) { return UserIndexLineParse(line, &number) == 1 ? 1 : 0; }) != 0)
    return -1;
  // When the index line is missing, number stays -1 and falls into this branch, as does a value
  // outside the uid range. The last key in the uid store's cursor order is then used instead.
  if (number < VELT_USER_UID_FIRST || number > VELT_USER_UID_LAST) {
    if (VELTBDbCursorSetType(handle->pPWDUID, VELT_BDB_LAST) != 0) {
      VLIBErrSet(VLIB_ERR_CONVERSION, kSource, __LINE__);
      return -1;
    }
    void *key = nullptr, *value = nullptr;
    int keySize = 0, valueSize = 0;
    int read = VELTBDbCursorGet(handle->pPWDUID, 1, &key, &keySize, &value, &valueSize);
    // atoi reads the uid from the key text, which UserIdKey wrote.
    if (read == 0) number = atoi(static_cast<char *>(key));
    free(key);
    free(value);
    if (read != 0) {
      VLIBErrSet(VLIB_ERR_CURSOR, kSource, __LINE__);
      return -1;
    }
  }
  // The number is stored as the raw bytes of an int, not as text.
  if (VELTBDbSet(handle->pPWDUID, VELT_BDB_KEY_CURRENT_UID, VELT_BDB_KEY_CURRENT_UID_LENGTH, &number, sizeof number) !=
      0) {
    VLIBErrSet(VLIB_ERR_STORE, kSource, __LINE__);
    return -1;
  }
  return 0;
}

}  // namespace

int VELTUserDBBuild(VELTUSERDB *handle) {
  // Only the two stores the first steps write are checked here.
  if (handle == nullptr || handle->pPWDName == nullptr || handle->pPWDUID == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (UserDBPasswdBuild(handle) != 0) {
    syslog(LOG_ERR, "%s:%d UserDBPasswdBuild() failed! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  // This step must run after UserDBPasswdBuild, because its fallback reads the uid keys that step
  // wrote.
  if (UserDBNextUidBuild(handle) != 0) {
    syslog(LOG_ERR, "%s:%d UserDBNextUidBuild() failed! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  // Without the domain's users the local ones still work: report and go on.
  if (UserDBDomainBuild(handle->pPWDName) != 0) {
    syslog(LOG_ERR, "%s:%d UserDBDomainBuild() failed! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    VELTProcExec("/usr/velt/bin/veltlogset1", "sys", "err", "0x1180050A");
  }
  const struct {
    VELTBDB *store;
    const char *file;
  } lineFiles[] = {{handle->pPWDShadow, VELT_SHADOW_FILE},
                   {handle->pPWDVeltser, VELT_USER_CONF_FILE},
                   {handle->pPWDSMB, VELT_SMBPASSWD_FILE}};
  // Each of the three files is stored line by line in its own store, split at ":", and the first
  // failure ends the build.
  for (const auto &lineFile : lineFiles) {
    if (UserDBGetLineBuild(lineFile.store, lineFile.file, ":") != 0) {
      syslog(LOG_ERR, "%s:%d UserDBGetLineBuild() failed! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
      return -1;
    }
  }
  // This is reached only when every earlier step succeeded, apart from the domain step.
  if (UserDbConfSyncTimeSet(handle) != 0) {
    syslog(LOG_ERR, "%s:%d UserDbConfSyncTimeSet() failed! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  return 0;
}
