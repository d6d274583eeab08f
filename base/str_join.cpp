/*
 * Joins the non-NULL entries of strings with separator into a caller-owned heap buffer. The buffer
 * is grown through VLIBRealloc when it is NULL or shorter than needed, and *size is updated to
 * match. Returns 0, or -1 after logging to syslog and recording an error.
 */
#include <syslog.h>

#include <cstdlib>
#include <cstring>

#include "vlib/error.h"
#include "vlib/str.h"

constexpr const char *kSource = "str_join";

int VLIBStrJoin(const char *const *strings, int count, const char *separator, char **buffer, int *size) {
  if (strings == nullptr || buffer == nullptr || size == nullptr || separator == nullptr || count < 1 ||
      (*buffer != nullptr && *size < 1)) {
    syslog(LOG_ERR, "%s:%d Bad parameters!!", kSource, __LINE__);
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  size_t separatorLength = strlen(separator);
  // needed counts one separator after every present string plus one byte. Example: {"a", NULL,
  // "bc"} with "," needs 1 + 2 + 3 = 6 and yields "a,bc".
  size_t needed = 1;
  bool anyString = false;
  for (int i = 0; i < count; ++i) {
    if (strings[i] == nullptr) continue;
    needed += strlen(strings[i]) + separatorLength;
    anyString = true;
  }
  if (!anyString) {
    syslog(LOG_ERR, "%s:%d The input array is empty!!", kSource, __LINE__);
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (*buffer == nullptr || static_cast<size_t>(*size) < needed) {
    // A size past INT32_MAX cannot be stored in *size, so no allocation is tried for it.
    char *grown = needed > INT32_MAX ? nullptr : static_cast<char *>(VLIBRealloc(*buffer, needed));
    if (grown == nullptr) {
      // VLIBRealloc has freed the old buffer: the caller must not keep it.
      if (needed > INT32_MAX) free(*buffer);
      *buffer = nullptr;
      *size = 0;
      syslog(LOG_ERR, "%s:%d Out of memory!!", kSource, __LINE__);
      VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
      return -1;
    }
    *buffer = grown;
    *size = static_cast<int>(needed);
  }
  // Zeroing the whole buffer supplies the terminator, since the copies below write none.
  memset(*buffer, 0, *size);
  char *at = *buffer;
  bool first = true;
  for (int i = 0; i < count; ++i) {
    if (strings[i] == nullptr) continue;
    if (!first) {
      memcpy(at, separator, separatorLength);
      at += separatorLength;
    }
    size_t length = strlen(strings[i]);
    memcpy(at, strings[i], length);
    at += length;
    first = false;
  }
  return 0;
}
