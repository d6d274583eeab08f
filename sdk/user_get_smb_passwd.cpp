#include <syslog.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "account_session.h"
#include "user_store_internal.h"
#include "velt/account.h"
#include "vlib/error.h"
#include "vlib/lock.h"
#include "vlib/str.h"
#include "vlib/szlist.h"
#include "vlib/unicode.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// The LM and NT texts of a Samba record "name:uid:LM:NT:flags:change:" of
// the asked name: 0, or -1 with 0x4000 when the record has another shape or
// a hash field is not 32 characters (a shorter one would pass as a valid
// hash text), 0x1D00 when it is another name of the same upper-cased form.
int CopyHashes(const std::string &record, const char *name, char *lm, char *nt) {
  VLIBSZLIST *fields = PslVLIBSzListAlloc(512);
  if (fields == nullptr) return -1;
  int result = -1;
  if (VLIBStrSep(record.c_str(), ":", &fields) == 7 && strlen(SzVLIBSzListGet(fields, 2)) == 32 &&
      strlen(SzVLIBSzListGet(fields, 3)) == 32) {
    if (VLIBUnicodeUTF8StrFoldEqual(SzVLIBSzListGet(fields, 0), name) != 1) {
      VLIBSzListFree(fields);
      VLIBErrSet(VLIB_ERR_USER_NOT_FOUND, kSource, __LINE__);
      return -1;
    }
    snprintf(lm, VELT_SMB_HASH_BUFFER, "%s", SzVLIBSzListGet(fields, 2));
    snprintf(nt, VELT_SMB_HASH_BUFFER, "%s", SzVLIBSzListGet(fields, 3));
    result = 0;
  } else {
    VLIBErrSet(VLIB_ERR_PARSE, kSource, __LINE__);
  }
  VLIBSzListFree(fields);
  return result;
}

}  // namespace

int VELTUserGetSmbPasswd(const char *name, char *lm, int lmSize, char *nt, int ntSize) {
  if (name == nullptr || lm == nullptr || nt == nullptr || lmSize != VELT_SMB_HASH_BUFFER ||
      ntSize != VELT_SMB_HASH_BUFFER) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  char key[VELT_USER_KEY_MAX];
  int keyLength = UserKeyFromName(name, key);
  if (keyLength < 0) {
    syslog(LOG_ERR, "%s:%d VLIBUnicodeUTF8StrUpper failed, str=%s", kSource, __LINE__, name);
    return -1;
  }
  AccountSession session(VLIB_LOCK_PW | VLIB_LOCK_SHARED);
  if (!session.ok()) return session.Finish(-1);
  void *value = nullptr;
  int size = 0;
  int result = -1;
  if (VELTBDbGet(session.store()->pPWDSMB, key, keyLength + 1, &value, &size) != 0) {
    VLIBErrSet(VLIB_ERR_USER_NOT_FOUND, kSource, __LINE__);
  } else {
    result = CopyHashes(std::string(static_cast<const char *>(value), strnlen(static_cast<const char *>(value), size)),
                        name, lm, nt);
  }
  free(value);
  return session.Finish(result);
}
