/*
 * Splits a "key=value" line at its first '=' and pushes the trimmed key, then the trimmed value,
 * onto an existing list; returns 0 or -1.
 */
#include <cstdlib>
#include <cstring>

#include "vlib/error.h"
#include "vlib/str.h"

constexpr const char *kSource = "str_sep_pair";

int VLIBStrSepPair(const char *line, VLIBSZLIST **list) {
  if (line == nullptr || list == nullptr || *list == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  char *copy = strdup(line);
  if (copy == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  char *value = strchr(copy, '=');
  if (value != nullptr) *value++ = '\0';
  int result = -1;
  // An empty key pushes nothing. A line without '=' still pushes its key before failing.
  if (VLIBStrTrimSpace(copy, nullptr) == 0) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
  } else if (VLIBSzListPush(list, copy) >= 0) {
    if (value == nullptr) {
      VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    } else {
      // The value may trim to empty and is still pushed.
      VLIBStrTrimSpace(value, nullptr);
      if (VLIBSzListPush(list, value) >= 0) result = 0;
    }
  }
  free(copy);
  return result;
}
