/*
 * Writes new password hashes for a batch of users into the shadow and Samba records of the user
 * store, under an exclusive password lock. Each entry is checked first, then rewritten field by
 * field from its stored record. The store is marked as changing once, before the first write. The
 * text files are dumped only when every entry was walked and at least one was written. A hard
 * failure ends the walk, while bad or unreadable entries are skipped.
 */
#include <syslog.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "account_session.h"
#include "user_store_internal.h"
#include "velt/account.h"
#include "velt/store.h"
#include "vlib/error.h"
#include "vlib/lock.h"
#include "vlib/proc.h"
#include "vlib/str.h"
#include "vlib/szlist.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// A rebuilt record longer than this is cut short by snprintf.
constexpr int kRecordBuffer = 16384;

// An LM or NT text as Samba stores it: 32 hexadecimal digits, or 32 "X"
// for an account without that hash.
bool IsSambaHashText(const char *text) {
  if (strlen(text) != 32) return false;
  // Both flags start true and any character can only clear them, so a mix of hex digits and 'X'
  // fails both.
  bool hex = true, unset = true;
  for (const char *c = text; *c != '\0'; ++c) {
    hex = hex && isxdigit(static_cast<unsigned char>(*c));
    unset = unset && *c == 'X';
  }
  return hex || unset;
}

// A password hash that cannot end its shadow field or line early.
bool IsShadowField(const char *text) { return strpbrk(text, ":\r\n") == nullptr; }

enum class Outcome { kWritten, kSkipped, kStop };

// The stored record of key split at ':' into fields; false (logged) when it
// cannot be read, or it has another number of fields.
bool ReadFields(VELTBDB *store, const char *storeName, const char *key, int keyLength, int expected,
                VLIBSZLIST **fields) {
  void *value = nullptr;
  int size = 0;
  // Stored keys carry their terminating NUL, hence keyLength + 1.
  if (VELTBDbGet(store, key, keyLength + 1, &value, &size) != 0) {
    syslog(LOG_NOTICE, "%s:%d VELTBDbGet %s [%s] failed. velterr=0x%04X", kSource, __LINE__, storeName, key,
           VLIBErrGet());
    free(value);
    return false;
  }
  // strnlen bounded by size keeps a value without a NUL from being read past its end.
  std::string text(static_cast<const char *>(value), strnlen(static_cast<const char *>(value), size));
  free(value);
  // Reset so no field of the previously read record remains in the list.
  VLIBSzListReset(*fields);
  // Nine fields are expected for a shadow record and seven for a Samba record.
  return VLIBStrSep(text.c_str(), ":", fields) == expected;
}

bool Store(VELTBDB *store, const char *storeName, const char *key, int keyLength, const char *text) {
  if (VELTBDbSet(store, key, keyLength + 1, text, static_cast<int>(strlen(text)) + 1) == 0) return true;
  syslog(LOG_ERR, "%s:%d VELTBDbSet %s failed. velterr=0x%04X", kSource, __LINE__, storeName, VLIBErrGet());
  return false;
}

Outcome WriteOne(VELTUSERDB *handle, const char *name, const char *hash, const char *lm, const char *nt,
                 VLIBSZLIST **fields, bool *changeBegun) {
  char key[VELT_USER_KEY_MAX];
  int keyLength = UserKeyFromName(name, key);
  if (keyLength < 0) {
    syslog(LOG_ERR, "%s:%d VLIBUnicodeUTF8StrUpper failed [%s]", kSource, __LINE__, name);
    return Outcome::kStop;
  }
  // An unreadable shadow record skips only this user; the walk goes on.
  if (!ReadFields(handle->pPWDShadow, "pPWDShadow", key, keyLength, 9, fields)) return Outcome::kSkipped;
  char text[kRecordBuffer];
  auto field = [&](int index) { return SzVLIBSzListGet(*fields, index); };
  // The warning field becomes 7 and the inactive field empty; the day of the
  // last change stays.
  snprintf(text, sizeof text, "%s:%s:%s:%s:%s:7::%s:", field(0), hash, field(2), field(3), field(4), field(7));
  // A skip before any write leaves the store unmarked; the mark is set once, on the name store.
  if (!*changeBegun) {
    if (VELTStoreChangeBegin(handle->pPWDName) != 0) return Outcome::kStop;
    *changeBegun = true;
  }
  if (!Store(handle->pPWDShadow, "pPWDShadow", key, keyLength, text)) return Outcome::kStop;
  // When the Samba record cannot be read, the shadow write already made stays, and the user is not
  // counted as written.
  if (!ReadFields(handle->pPWDSMB, "pPWDSMB", key, keyLength, 7, fields)) return Outcome::kSkipped;
  // Fields 2 and 3 take the LM and NT texts; the rest are kept and field 6 is left empty.
  snprintf(text, sizeof text, "%s:%s:%s:%s:%s:%s:", field(0), field(1), lm, nt, field(4), field(5));
  if (!Store(handle->pPWDSMB, "pPWDSMB", key, keyLength, text)) return Outcome::kStop;
  return Outcome::kWritten;
}

}  // namespace

int VELTUserSetPasswd(VELTUSER **users, const char **hashes, const char **lm, const char **nt, int count) {
  if (users == nullptr || hashes == nullptr || lm == nullptr || nt == nullptr || count < 0) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (count == 0) return 0;
  VLIBSZLIST *fields = PslVLIBSzListAlloc(512);
  if (fields == nullptr) return -1;
  int result = -1;
  {
    AccountSession session(VLIB_LOCK_PW | VLIB_LOCK_EXCLUSIVE);
    if (session.ok()) {
      int written = 0;
      bool changeBegun = false, walkedToEnd = true;
      // The walk ends at the first kStop.
      for (int i = 0; i < count && walkedToEnd; ++i) {
        if (users[i] == nullptr || users[i]->szName == nullptr || hashes[i] == nullptr || lm[i] == nullptr ||
            nt[i] == nullptr)
          continue;
        // The error is set, but the entry is only skipped.
        if (!IsShadowField(hashes[i]) || !IsSambaHashText(lm[i]) || !IsSambaHashText(nt[i])) {
          VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
          continue;
        }
        Outcome outcome = WriteOne(session.store(), users[i]->szName, hashes[i], lm[i], nt[i], &fields, &changeBegun);
        if (outcome == Outcome::kWritten) ++written;
        walkedToEnd = outcome != Outcome::kStop;
      }
      // When nothing was written or a stop occurred, result stays -1, so a batch of skipped
      // entries fails.
      if (walkedToEnd && written > 0) {
        result = VELTUserDBDump(session.store());
        if (result != 0)
          syslog(LOG_ERR, "%s:%d VELTUserDBDump failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
      }
    }
    result = session.Finish(result);
  }
  VLIBSzListFree(fields);
  VELTSignalQirmd(47);
  return result;
}
