/*
 * Keeps the rsync backup account and the smmsp group in step with a user change, but only when the
 * old or new name is reserved. NetBackupAuthUserSet works out which side is reserved and builds
 * the secret with BackupToken unless a reserved name is only being removed. ApplyChange then adds,
 * removes or renames the group entry and sets the backup password. NetBackupAuthUserCarried
 * changes nothing: it tests the same reserved state against which names already hold a stored
 * secret.
 */
#include <syslog.h>

#include <cstdio>
#include <cstring>

#include "user_set_steps.h"
#include "velt/group.h"
#include "velt/password_hash.h"
#include "velt/rsync.h"
#include "vlib/error.h"
#include "vlib/str.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

constexpr int kTokenBytes = 3074;
constexpr int kPartBytes = 769;

// The account's secret: the stored one when the password did not change (it
// is still the stored MD5-crypt hash), else the crypt form and the
// scrambled text of the new password. false when it cannot be had.
bool BackupToken(const char *oldName, bool oldReserved, const char *password, char *token) {
  // Only a reserved old name has a stored secret to reuse; a hash-shaped password under a newly
  // reserved name is hashed like any text.
  if (oldReserved && VELTUserIsPasswdMD5Encrypt(password) == 1) {
    if (VELTNetBackupGetServerPasswd(oldName, token, kTokenBytes) == 0) return true;
    syslog(LOG_ERR, "%s:%d VELTNetBackupGetServerPasswd() failed!! szOldName=[%s], velterr=[0x%04X]", kSource, __LINE__,
           oldName, VLIBErrGet());
    return false;
  }
  char crypted[kPartBytes] = {};
  unsigned char scrambled[kPartBytes] = {};
  if (VELTNetBkpCryptPass(password, crypted, sizeof crypted) != 0 ||
      VELTStrCrypt(password, reinterpret_cast<char *>(scrambled), sizeof scrambled) != 0)
    return false;
  // All kPartBytes bytes of scrambled are encoded, not only those up to a NUL, so the zero fill
  // after the text is part of the result.
  const char *encoded = SzBase64EncodeOneLine(scrambled, sizeof scrambled);
  if (encoded == nullptr) {
    syslog(LOG_ERR, "%s:%d SzBase64EncodeOneLine() failed!", kSource, __LINE__);
    return false;
  }
  // The token is "crypted|encoded", cut by snprintf to kTokenBytes - 1 characters.
  snprintf(token, kTokenBytes, "%s|%s", crypted, encoded);
  return true;
}

// The backup account's name for a reserved user: "admin" backs up as "root".
const char *AccountName(const char *name) { return strcmp(name, "admin") == 0 ? "root" : name; }

// Group failures are only logged; the result is that of VELTNetBackupSetServerPasswd. A name
// becoming reserved adds the account, and one ceasing to be reserved deletes it; between two
// reserved names the group is renamed only when the names differ.
int ApplyChange(const char *oldName, const char *newName, bool oldReserved, bool newReserved, const char *token) {
  if (!oldReserved && newReserved) {
    if (VELTSmmspGroupSet(nullptr, newName, VELT_SMMSP_ADD) != 0)
      syslog(LOG_ERR, "%s:%d VELTSmmspGroupSet() add [%s] failed!! velterr=0x%04X", kSource, __LINE__, newName,
             VLIBErrGet());
    return VELTNetBackupSetServerPasswd(nullptr, newName, token, VELT_RSYNC_ADD);
  }
  if (oldReserved && !newReserved) {
    if (VELTSmmspGroupSet(oldName, nullptr, VELT_SMMSP_REMOVE) != 0)
      syslog(LOG_ERR, "%s:%d VELTSmmspGroupSet() delete [%s] failed!! velterr=0x%04X", kSource, __LINE__, oldName,
             VLIBErrGet());
    return VELTNetBackupSetServerPasswd(oldName, nullptr, nullptr, VELT_RSYNC_DELETE);
  }
  if (strcmp(oldName, newName) != 0 && VELTSmmspGroupSet(oldName, newName, VELT_SMMSP_RENAME) != 0)
    syslog(LOG_ERR, "%s:%d VELTSmmspGroupSet() modify [%s]->[%s] failed!! velterr=0x%04X", kSource, __LINE__, oldName,
           newName, VLIBErrGet());
  return VELTNetBackupSetServerPasswd(AccountName(oldName), AccountName(newName), token, VELT_RSYNC_CHANGE);
}

}  // namespace

bool NetBackupAuthUserCarried(const char *oldName, const char *newName) {
  bool oldReserved = NetBackupIsReservedName(oldName) == 1, newReserved = NetBackupIsReservedName(newName) == 1;
  char secret[kTokenBytes];
  // secret is scratch space: only whether each name has a stored secret is used.
  bool oldHas = VELTNetBackupGetServerPasswd(oldName, secret, sizeof secret) == 0;
  bool newHas = VELTNetBackupGetServerPasswd(newName, secret, sizeof secret) == 0;
  if (!newReserved) return !oldReserved || !oldHas;
  if (!oldReserved) return newHas;
  // With both names reserved, the result is true when they map to one account, as "admin" and
  // "root" do, or when only the new name has a secret.
  return strcmp(AccountName(oldName), AccountName(newName)) == 0 || (newHas && !oldHas);
}

int NetBackupAuthUserSet(const char *oldName, const VELTUSER *user) {
  if (user->szPasswd == nullptr || user->szPasswd[0] == '\0') {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    syslog(LOG_ERR, "%s:%d NetBackupAuthUserSet [%s] failed. velterr=0x%04X", kSource, __LINE__,
           oldName != nullptr ? oldName : "", VLIBErrGet());
    return -1;
  }
  bool oldReserved = oldName != nullptr && NetBackupIsReservedName(oldName) == 1;
  bool newReserved = NetBackupIsReservedName(user->szName) == 1;
  if (!oldReserved && !newReserved) return 0;
  char token[kTokenBytes] = {};
  // The token is skipped only when a reserved name becomes unreserved, the delete case of
  // ApplyChange, which takes no password.
  if ((!oldReserved || newReserved) && !BackupToken(oldName, oldReserved, user->szPasswd, token)) return -1;
  if (ApplyChange(oldName, user->szName, oldReserved, newReserved, token) == 0) return 0;
  syslog(LOG_ERR, "%s:%d VELTNetBackupSetServerPasswd() failed", kSource, __LINE__);
  syslog(LOG_ERR, "%s:%d NetBackupAuthUserSet [%s] failed. velterr=0x%04X", kSource, __LINE__,
         oldName != nullptr ? oldName : "", VLIBErrGet());
  return -1;
}
