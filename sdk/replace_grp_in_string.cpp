/*
 * Renames one group in a comma-separated list of "@name" entries. The text is copied with an extra
 * trailing comma so every entry, the last included, ends in ","; the replacement is made in place
 * and the added comma is then dropped.
 */
#include <syslog.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "velt/group.h"
#include "vlib/error.h"
#include "vlib/str.h"

constexpr const char *kSource = __FILE_NAME__;

// *out must be null on entry. Returns 0 with *out pointing at text itself when nothing changes, or
// 1 with a malloc'd copy the caller frees.
int ReplaceGrpInString(const char *text, char **out, const char *oldName, const char *newName) {
  if (text == nullptr || out == nullptr || *out != nullptr || oldName == nullptr || newName == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (text[0] == '\0') {
    *out = const_cast<char *>(text);
    return 0;
  }
  // The trailing "," lets the last entry match; "@" and "," keep one group
  // name from matching inside another.
  std::string oldEntry = std::string("@") + oldName + ",", newEntry = std::string("@") + newName + ",";
  size_t length = strlen(text);
  size_t growth = newEntry.size() > oldEntry.size() ? newEntry.size() - oldEntry.size() : 0;
  // Example: "@a,@b" with a renamed to abc has old entry "@a," and new entry "@abc,", so growth is
  // 2 and capacity is 5 + 2 + 2 = 9, exactly "@abc,@b," plus its terminator.
  size_t capacity = length + growth + 2;
  auto *copy = static_cast<char *>(malloc(capacity));
  if (copy == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  memcpy(copy, text, length);
  copy[length] = ',';
  copy[length + 1] = '\0';
  if (strstr(copy, oldEntry.c_str()) == nullptr) {
    free(copy);
    *out = const_cast<char *>(text);
    return 0;
  }
  if (VLIBStrReplace(copy, oldEntry.c_str(), newEntry.c_str(), nullptr, static_cast<int>(capacity)) != 1)
    syslog(LOG_ERR, "%s:%d szNewStr=[%s], szOldGrp=[%s]", kSource, __LINE__, copy, oldName);
  // Drops the comma appended before the search.
  copy[strlen(copy) - 1] = '\0';
  *out = copy;
  return 1;
}
