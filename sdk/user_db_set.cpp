/*
 * Adds or replaces one user in all five stores. VELTUserDBSet checks the name and fields, reads
 * the old user when an old key is given, and prepares every record (passwd, shadow, settings,
 * Samba) before anything is written. It then begins a store change, deletes the old user and
 * writes the new records; a write failure marks the store incomplete. On success the caller's user
 * gets the default shell and empty mail wherever those were unset.
 */
#include <syslog.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "account_rename_record.h"
#include "bdb_internal.h"
#include "user_store_internal.h"
#include "velt/password_hash.h"
#include "velt/store.h"
#include "vlib/error.h"
#include "vlib/str.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// Longest home path accepted, in bytes.
constexpr int kHomeMax = 523;
const std::string kNoSambaHash(32, 'X');  // Samba's mark of a hash that is not set

bool IsGiven(const char *text) { return text != nullptr && text[0] != '\0'; }

// A NULL text never holds anything.
bool Holds(const char *text, const char *characters) { return text != nullptr && strpbrk(text, characters) != nullptr; }

// Fields that would change another line or field of the user files.
bool FieldsAreSound(const VELTUSER *user) {
  // A colon would split a passwd or settings field, and a line break would start a new line. The
  // description may hold colons because it is colon-encoded before packing.
  if (Holds(user->szHome, ":\r\n") || Holds(user->szShell, ":\r\n") || Holds(user->szMail, ":\r\n") ||
      Holds(user->szDesc, "\r\n") || Holds(user->szPasswd, "\r\n"))
    return false;
  // A home or shell that is given must be an absolute path.
  for (const char *path : {user->szHome, user->szShell})
    if (path != nullptr && path[0] != '\0' && path[0] != '/') return false;
  return true;
}

// A name VELTUserNameIsValid refuses but the store holds (a run of blanks,
// "." or "..") stays only with the user an older build gave it: written back
// under its old key as stored, never given anew nor by a rename.
bool NameMayBeWritten(const VELTUSER *user, const VELTUSER *old) {
  if (VELTUserNameIsValid(user->szName) == 1 || (old != nullptr && strcmp(old->szName, user->szName) == 0)) return true;
  syslog(LOG_NOTICE, "%s:%d pUser->szName[%s] is BAD.", kSource, __LINE__, AccountRenameLogText(user->szName).c_str());
  VLIBErrSet(VLIB_ERR_BAD_USER_NAME, kSource, __LINE__);
  return false;
}

// Turns 16 bytes into 32 uppercase hex digits. Each snprintf writes two digits plus a NUL that the
// next pass overwrites; the last NUL ends the string.
std::string Hex(const unsigned char *bytes) {
  char text[33];
  for (int i = 0; i < 16; ++i) snprintf(text + 2 * i, 3, "%02X", bytes[i]);
  return text;
}

// What the user's records will hold, prepared before anything changes.
struct Prepared {
  // The store key made from the user's name.
  std::string key;
  std::string passwd, shadow, settings, samba;
  // Set only when a protected old user is rewritten in place, so its existing uid pairing is left
  // as it is.
  bool keepUidRecord = false;
};

// The old user's state that the new records build on.
struct OldUser {
  VELTUSER *record = nullptr;
  // Fields 2 and 3 hold the LM and NT hashes that are kept when the password does not change.
  std::string sambaFields[7];
  bool hasSamba = false;
  // record comes from VELTUserDBGet and is released with free.
  ~OldUser() { free(record); }
};

int ReadOld(VELTUSERDB *handle, const char *oldKey, OldUser *old) {
  if (VELTUserDBGet(handle, oldKey, &old->record) != 0) {
    VLIBErrSet(VLIB_ERR_USER_NOT_FOUND, kSource, __LINE__);
    return -1;
  }
  void *samba = nullptr;
  int size = 0;
  // A missing Samba record is fine; a present one that does not split into 7 fields fails with a
  // parse error.
  if (BDbGetIfStored(handle->pPWDSMB, oldKey, static_cast<int>(strlen(oldKey)) + 1, &samba, &size) == 1) {
    std::string line(static_cast<const char *>(samba), strnlen(static_cast<const char *>(samba), size));
    old->hasSamba = UserSplitFields(line.c_str(), old->sambaFields, 7) == 7;
    if (!old->hasSamba) {
      free(samba);
      VLIBErrSet(VLIB_ERR_PARSE, kSource, __LINE__);
      return -1;
    }
  }
  free(samba);
  return 0;
}

// The MD5-crypt hash to store and whether the password changed. A NULL
// password locks a new account and keeps an existing one's hash.
int ChooseHash(const VELTUSER *user, const OldUser *old, std::string *hash, bool *changed) {
  const char *stored = old->record != nullptr ? old->record->szPasswd : nullptr;
  *changed = false;
  if (user->szPasswd == nullptr) {
    *hash = stored != nullptr ? stored : "!";
    return 0;
  }
  // A password equal to the stored hash is taken as that hash and kept unchanged.
  if (stored != nullptr && strcmp(stored, user->szPasswd) == 0) {
    *hash = stored;
    return 0;
  }
  // The stored hash, or "" for a new user, is passed as the second argument.
  const char *made = SzSDKIWrapMD5Encrypt(user->szPasswd, stored != nullptr ? stored : "");
  if (made == nullptr) {
    syslog(LOG_ERR, "%s:%d SzSDKIWrapMD5Encrypt failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  *hash = made;
  *changed = true;
  return 0;
}

void ChooseSambaHashes(const VELTUSER *user, const OldUser *old, bool changed, std::string *lm, std::string *nt) {
  *lm = *nt = kNoSambaHash;
  if (changed) {
    unsigned char digest[16];
    if (VELTEncodingSmbLMHash(user->szPasswd, digest, sizeof digest) == 0) *lm = Hex(digest);
    if (VELTEncodingSmbMD4Hash(user->szPasswd, digest, sizeof digest) == 0) *nt = Hex(digest);
  } else if (old->hasSamba) {
    *lm = old->sambaFields[2].substr(0, 32);
    *nt = old->sambaFields[3].substr(0, 32);
  }
}

int Prepare(VELTUSERDB *handle, const VELTUSER *user, const OldUser *old, const char *oldKey, Prepared *out) {
  char key[VELT_USER_KEY_MAX];
  if (UserKeyFromName(user->szName, key) < 0) {
    syslog(LOG_ERR, "%s:%d VLIBUnicodeUTF8StrUpper failed [%s]", kSource, __LINE__, user->szName);
    return -1;
  }
  out->key = key;
  // Only a new user, one with no old key, is refused when the key already exists. The length
  // passed here excludes the NUL.
  if (oldKey == nullptr && VELTUserDBCheckExists(handle, key, static_cast<int>(strlen(key)), nullptr, 0) == 1) {
    VLIBErrSet(VLIB_ERR_USER_EXISTS, kSource, __LINE__);
    return -1;
  }
  // A record made by VELTUserAlloc holds "" for a home or shell given as NULL.
  std::string home = IsGiven(user->szHome) ? user->szHome : std::string(VELT_HOMES_FOLDER) + "/" + user->szName;
  // For example, a 10-character homes folder plus "/" plus a 520-character name is 531 bytes and
  // is refused.
  if (home.size() > kHomeMax) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  const char *desc = user->szDesc != nullptr ? user->szDesc : "";
  // The buffer allows two bytes per description byte plus a NUL.
  std::vector<char> encoded(2 * strlen(desc) + 1);
  VLIBStrEncodeColon(desc, encoded.data(), static_cast<int>(encoded.size()));
  // view is a shallow copy whose home and description point into home and encoded; both must
  // outlive the pack call.
  VELTUSER view = *user;
  view.szHome = home.data();
  view.szDesc = encoded.data();
  if (!IsGiven(view.szShell)) view.szShell = const_cast<char *>(VELT_DEFAULT_SHELL);
  char *packed = nullptr;
  int packedSize = 0;
  if (VELTUserDBPack(&view, &packed, &packedSize) < 0) return -1;
  out->passwd = packed;
  free(packed);

  std::string hash, lm, nt;
  bool changed = false;
  if (ChooseHash(user, old, &hash, &changed) != 0) return -1;
  ChooseSambaHashes(user, old, changed, &lm, &nt);
  long long now = VELTClockNow();
  // With now counted in seconds, 1728000 gives day 20.
  long day = static_cast<long>(now / 86400);
  // A minimum of 100000 against the maximum of 99999 is what VELTUserDBGet reads back as
  // noPasswdChange.
  long minimum = user->noPasswdChange == 1 ? 100000 : 0;
  char line[1024];
  // The shadow fields are name:hash:day:min:99999:7:(empty inactive):expire:(empty flag). For
  // example, expireDay 30 gives "...:99999:7::30:", while a negative expireDay leaves expire
  // empty.
  if (user->expireDay >= 0)
    snprintf(line, sizeof line, "%s:%s:%ld:%ld:%d:7::%d:", user->szName, hash.c_str(), day, minimum, 99999,
             user->expireDay);
  else
    snprintf(line, sizeof line, "%s:%s:%ld:%ld:%d:7:::", user->szName, hash.c_str(), day, minimum, 99999);
  out->shadow = line;
  out->settings = std::string(user->szName) + ":" + std::to_string(user->privilege) + ":" +
                  (user->szMail != nullptr ? user->szMail : "");
  // The Samba line ends with "LCT-" and the low 32 bits of now as 8 hex digits.
  snprintf(line, sizeof line, "%s:%d:%s:%s:[U          ]:LCT-%08X:", user->szName, user->uid, lm.c_str(), nt.c_str(),
           static_cast<unsigned>(now));
  out->samba = line;
  return 0;
}

// Key and value lengths both include the NUL.
int Put(VELTBDB *store, const std::string &key, const std::string &value, const char *what) {
  if (VELTBDbSet(store, key.c_str(), static_cast<int>(key.size()) + 1, value.c_str(),
                 static_cast<int>(value.size()) + 1) == 0)
    return 0;
  syslog(LOG_ERR, "%s:%d VELTBDbSet %s failed. velterr=0x%04X", kSource, __LINE__, what, VLIBErrGet());
  return -1;
}

// Writes in a fixed order: name, uid pairing, settings, shadow, Samba. It stops at the first
// failure, and earlier writes remain.
int Write(VELTUSERDB *handle, const VELTUSER *user, const Prepared &prepared) {
  if (Put(handle->pPWDName, prepared.key, prepared.passwd, "pPWDName") != 0) return -1;
  if (!prepared.keepUidRecord) {
    char idKey[12];
    int idLength = UserIdKey(user->uid, idKey);
    // The uid key maps to the name key; other names may share the same uid key.
    if (VELTBDbSet(handle->pPWDUID, idKey, idLength, prepared.key.c_str(), static_cast<int>(prepared.key.size()) + 1) !=
        0) {
      syslog(LOG_ERR, "%s:%d VELTBDbSet pPWDUID failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
      return -1;
    }
  }
  if (Put(handle->pPWDVeltser, prepared.key, prepared.settings, "pPWDVeltser") != 0 ||
      Put(handle->pPWDShadow, prepared.key, prepared.shadow, "pPWDShadow") != 0 ||
      Put(handle->pPWDSMB, prepared.key, prepared.samba, "pPWDSMB") != 0)
    return -1;
  return 0;
}

}  // namespace

int VELTUserDBSet(VELTUSERDB *handle, const char *oldKey, int oldKeyLength, VELTUSER *user) {
  if (handle == nullptr || user == nullptr || (oldKey != nullptr && oldKeyLength <= 0)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (UserNameIsStorable(user->szName) != 1) {
    VLIBErrSet(VLIB_ERR_BAD_USER_NAME, kSource, __LINE__);
    return -1;
  }
  if (!FieldsAreSound(user)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // Everything is checked, packed and hashed before the first change.
  OldUser old;
  Prepared prepared;
  if ((oldKey != nullptr && ReadOld(handle, oldKey, &old) != 0) || !NameMayBeWritten(user, old.record) ||
      Prepare(handle, user, &old, oldKey, &prepared) != 0)
    return -1;
  if (VELTStoreChangeBegin(handle->pPWDName) != 0) return -1;
  // The old user is deleted inside the same change, so a rename leaves no records under the old
  // key. A failed deletion has already marked the store incomplete itself.
  if (oldKey != nullptr && VELTUserDBDelete(handle, oldKey) != 0) {
    // A protected user is rewritten in place under its own name.
    if (VLIBErrGet() != VLIB_ERR_USER_UNDELETABLE || prepared.key != oldKey) return -1;
    // Only the uid pairing is skipped; every other record is overwritten under the same key.
    prepared.keepUidRecord = true;
  }
  if (Write(handle, user, prepared) != 0) {
    // The write's error code is saved around UserStoreMarkIncomplete.
    VLIBERRCODE code = VLIBErrGet();
    UserStoreMarkIncomplete(handle);
    VLIBErrSetCode(code);
    return -1;
  }
  // The caller's struct is given string literals, which must not be freed or written through.
  if (!IsGiven(user->szShell)) user->szShell = const_cast<char *>(VELT_DEFAULT_SHELL);
  if (user->szMail == nullptr) user->szMail = const_cast<char *>("");
  return 0;
}
