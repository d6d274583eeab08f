#include <crypt.h>
#include <sys/random.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "velt/password_hash.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

constexpr size_t kSaltTextMax = 31;
constexpr int kFreshSaltCharacters = 8;

// "$1$" and 8 characters drawn from the kernel's random source.
bool FreshSalt(std::string *salt) {
  unsigned char random[kFreshSaltCharacters];
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return false;
  *salt = "$1$";
  for (unsigned char value : random) *salt += UserSaltCharGet(value);
  return true;
}

}  // namespace

char *SzSDKIWrapMD5Encrypt(const char *password, const char *saltSource) {
  if (password == nullptr || saltSource == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return nullptr;
  }
  std::string salt;
  if (VELTUserIsPasswdMD5Encrypt(saltSource) == 1) {
    // An old hash, also behind a lock mark: its salt is kept.
    salt = strstr(saltSource, "$1$");
  } else if (saltSource[0] == '\0' || saltSource[0] == '!' || saltSource[0] == '*') {
    // No salt, or the mark of a locked account: never derive from it.
    if (!FreshSalt(&salt)) {
      VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
      return nullptr;
    }
  } else {
    salt = std::string("$1$") + saltSource;
  }
  salt.resize(std::min(salt.size(), kSaltTextMax));
  char *hash = crypt(password, salt.c_str());
  // crypt() reports an unusable salt with a text such as "*0", not NULL.
  if (hash == nullptr || strncmp(hash, "$1$", 3) != 0) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return nullptr;
  }
  return hash;
}
