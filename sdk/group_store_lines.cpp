/*
 * Turns group names into upper-cased store keys and splits group-file text into lines and pieces.
 * It relies on the passwd-line and store-index parsers for the shapes they share.
 */
#include <cstring>

#include "group_store_internal.h"
#include "user_store_internal.h"
#include "vlib/error.h"
#include "vlib/unicode.h"

constexpr const char *kSource = __FILE_NAME__;

int GroupKeyFromName(const char *name, char *key) {
  int length = VLIBUnicodeUTF8StrUpper(name, key, VELT_GROUP_KEY_MAX);
  if (length < 0) return -1;
  // A length at or above VELT_GROUP_KEY_MAX means the key did not fit. A non-empty name that
  // upper-cases to nothing is refused too, and the key is cleared so that no partial key is left.
  if (length >= VELT_GROUP_KEY_MAX || (name[0] != '\0' && key[0] == '\0')) {
    key[0] = '\0';
    VLIBErrSet(VLIB_ERR_BAD_GROUP_NAME, kSource, __LINE__);
    return -1;
  }
  return length;
}

int GroupLineParse(const char *line, std::string *name, int *gid, std::string *members) {
  // A group line has the passwd line's shape up to its third field.
  int parsed = UserPasswdLineParse(line, name, gid);
  if (parsed != 1) return parsed;
  // The parser returning 1 means at least three ":" are present, so all three strchr calls find
  // one.
  const char *third = strchr(strchr(strchr(line, ':') + 1, ':') + 1, ':');
  members->assign(third + 1);
  return 1;
}

int GroupIndexLineParse(const char *line, int *number) { return StoreIndexLineParse(line, kGroupIndexTag, number); }

std::vector<std::string> GroupSplit(const char *text, char separator) {
  // Starts with one empty piece: "" gives one empty piece and "a,,b" gives "a", "", "b".
  std::vector<std::string> pieces(1);
  for (const char *c = text; *c != '\0'; ++c) {
    if (*c == separator)
      pieces.emplace_back();
    else
      pieces.back() += *c;
  }
  return pieces;
}
