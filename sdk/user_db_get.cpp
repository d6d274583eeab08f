/*
 * Reads one user by key into a new VELTUSER. The name record is read and unpacked first. A domain
 * name (one with a backslash) yields a user with no password, expiry -1 and domain privilege. For
 * a local user the shadow record and the optional settings record are also read, the colon-encoded
 * description is decoded, and everything is passed to VELTUserAlloc. Temporary buffers are freed
 * on every path.
 */
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bdb_internal.h"
#include "velt/user.h"
#include "vlib/error.h"
#include "vlib/str.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// The per-user settings record: privilege and mail. 0, or -1 with 0x4000.
int ReadSettings(VELTUSERDB *handle, const char *key, int *privilege, std::string *mail, bool *hasMail) {
  *privilege = 0;
  *hasMail = false;
  // "admin", in any letter case, always gets admin privilege without the settings store being
  // read.
  if (strcasecmp(key, "admin") == 0) {
    *privilege = VELT_USER_PRIVILEGE_ADMIN;
    return 0;
  }
  void *record = nullptr;
  int size = 0;
  // Any outcome other than a record that was read, including a failed read, leaves privilege 0
  // with no mail and still returns 0.
  if (BDbGetIfStored(handle->pPWDVeltser, key, static_cast<int>(strlen(key)) + 1, &record, &size) != 1) {
    free(record);
    return 0;
  }
  // strnlen keeps the text inside size bytes even if the record lacks a NUL.
  std::string text(static_cast<const char *>(record), strnlen(static_cast<const char *>(record), size));
  free(record);
  // The record is name:privilege:mail; "bob:2:m" gives privilege 2 and mail "m", while "bob:2"
  // gives privilege 2 and no mail.
  size_t first = text.find(':');
  if (first == std::string::npos) {
    VLIBErrSet(VLIB_ERR_PARSE, kSource, __LINE__);
    return -1;
  }
  *privilege = atoi(text.c_str() + first + 1);
  // atoi on a non-number gives privilege 0.
  size_t second = text.find(':', first + 1);
  if (second != std::string::npos) {
    *mail = text.substr(second + 1);
    *hasMail = true;
  }
  return 0;
}

// The value of a key as text; -1 with 0x1D00 when it is missing.
int ReadText(VELTBDB *store, const char *key, std::string *text) {
  void *record = nullptr;
  int size = 0;
  int read = VELTBDbGet(store, key, static_cast<int>(strlen(key)) + 1, &record, &size);
  if (read == 0) text->assign(static_cast<const char *>(record), strnlen(static_cast<const char *>(record), size));
  free(record);
  if (read != 0) VLIBErrSet(VLIB_ERR_USER_NOT_FOUND, kSource, __LINE__);
  return read;
}

}  // namespace

int VELTUserDBGet(VELTUSERDB *handle, const char *key, VELTUSER **user) {
  if (handle == nullptr || key == nullptr || key[0] == '\0' || user == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  std::string line;
  if (ReadText(handle->pPWDName, key, &line) != 0) return -1;
  VELTUSERPASSWD *passwd = nullptr;
  int passwdSize = 0;
  if (VELTUserDBUnpack(line.c_str(), &passwd, &passwdSize) != 0) {
    free(passwd);
    return -1;
  }
  int result = -1;
  // Domain users have no shadow or settings records to read.
  if (strchr(passwd->name, '\\') != nullptr) {
    result = VELTUserAlloc(user, passwd->name, nullptr, passwd->uid, passwd->gid, passwd->desc, passwd->home,
                           passwd->shell, -1, 0, nullptr, VELT_USER_PRIVILEGE_DOMAIN);
    free(passwd);
    return result;
  }
  std::string shadowLine, mail;
  VELTUSERSHADOW *shadow = nullptr;
  int shadowSize = 0, privilege = 0;
  bool hasMail = false;
  // Any failure in this chain leaves result at -1, with the failing call's error code in place.
  if (ReadText(handle->pPWDShadow, key, &shadowLine) == 0 &&
      VELTUserDBShadowUnpack(shadowLine.c_str(), &shadow, &shadowSize) == 0 &&
      ReadSettings(handle, key, &privilege, &mail, &hasMail) == 0) {
    // The buffer is sized to the encoded text plus its NUL.
    std::vector<char> desc(strlen(passwd->desc) + 1);
    VLIBStrDecodeColon(passwd->desc, desc.data(), static_cast<int>(desc.size()));
    // A shadow minimum at or above the maximum reads as "may not change password"; Prepare writes
    // 100000 against 99999 for that case.
    result = VELTUserAlloc(user, passwd->name, shadow->password, passwd->uid, passwd->gid, desc.data(), passwd->home,
                           passwd->shell, shadow->expire, shadow->minimum >= shadow->maximum ? 1 : 0,
                           hasMail ? mail.c_str() : nullptr, privilege);
  }
  free(shadow);
  free(passwd);
  return result;
}
