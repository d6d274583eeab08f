/*
 * Checks rsync names and passwords for characters that would break a secrets line or the comma
 * list; a null pointer is always invalid.
 */
#include <cstring>

#include "rsync_internal.h"
#include "velt/rsync.h"

bool RsyncINameIsValid(const char *name) {
  size_t length = name == nullptr ? 0 : std::strlen(name);
  return length >= 1 && length <= VELT_RSYNC_NAME_MAX && std::strpbrk(name, ",: \t#\r\n") == nullptr;
}

bool RsyncIPasswordIsValid(const char *password) {
  return password != nullptr && std::strpbrk(password, "\r\n") == nullptr;
}
