#include <crypt.h>
#include <syslog.h>

#include <cstring>

#include "velt/rsync.h"

int VELTNetBkpCryptPass(const char *text, char *buffer, int size) {
  if (text == nullptr || buffer == nullptr || size < 0) return -1;
  std::memset(buffer, 0, size);
  const char *hash = crypt(text, VELT_NETBKP_CRYPT_SALT);
  // libxcrypt reports a failure as NULL or as a text starting with '*'.
  if (hash == nullptr || hash[0] == '*') {
    syslog(LOG_ERR, "%s(%d): crypt() failed!!", __func__, __LINE__);
    return -1;
  }
  if (size > 0) std::strncpy(buffer, hash, size - 1);
  return 0;
}
