/*
 * Filters a null-terminated list of names into one comma-joined string of known accounts, kept in
 * their stored spelling, in a buffer the caller owns. Each name is uppercased into a key for
 * duplicate checks and lookups. An account that is not found but is being renamed is kept as
 * written.
 */
#include <syslog.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "group_store_internal.h"
#include "velt/user.h"
#include "vlib/error.h"
#include "vlib/unicode.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

bool IsDomainName(const char *name) { return strchr(name, '\\') != nullptr; }

// The stored spelling of a group entry "@name", or "" when it is unknown.
std::string KnownGroup(VELTGROUPDB *groups, const char *entry, const char *key, bool stale) {
  if (stale && IsDomainName(entry)) return entry;
  char stored[VELT_VALID_USER_KEY_MAX];
  // The key is looked up without its leading "@"; only a result of 1 counts as found.
  if (VELTGroupDBCheckExists(groups, key + 1, static_cast<int>(strlen(key + 1)), stored, sizeof stored) != 1) return "";
  return std::string("@") + stored;
}

// The stored spelling of a user entry, or "" when it is unknown.
std::string KnownUser(VELTUSERDB *users, const char *entry, const char *key, bool stale) {
  if (stale && IsDomainName(entry)) return entry;
  char stored[VELT_VALID_USER_KEY_MAX];
  if (VELTUserDBCheckExists(users, key, static_cast<int>(strlen(key)), stored, sizeof stored) != 1) return "";
  return stored;
}

}  // namespace

int UserValidListFilter(const char *const *names, char **buffer, int *size, VELTGROUPDB *groups, VELTUSERDB *users,
                        const UserValidListDomain &domain) {
  if (names == nullptr || buffer == nullptr || size == nullptr || users == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  std::set<std::string> met;
  std::string joined;
  for (const char *const *name = names; *name != nullptr; ++name) {
    const char *entry = *name;
    // "nobody" is dropped in any letter case.
    if (strcasecmp(entry, "nobody") == 0) continue;
    if (IsDomainName(entry) && !domain.on) continue;
    char key[VELT_VALID_USER_KEY_MAX];
    int length = VLIBUnicodeUTF8StrUpper(entry, key, sizeof key);
    if (length < 0 || length >= static_cast<int>(sizeof key)) {
      syslog(LOG_ERR, "%s:%d VLIBUnicodeUTF8StrUpper failed, str=%s", kSource, __LINE__, entry);
      if (length >= 0) VLIBErrSet(VLIB_ERR_BAD_USER_NAME, kSource, __LINE__);
      return -1;
    }
    // Duplicates are compared by their uppercase key: of "bob" and "BOB" only the first is kept.
    // If bob is stored as "Bob", the output is "Bob".
    if (!met.insert(key).second) continue;
    std::string kept;
    if (entry[0] == '@') {
      if (groups == nullptr) {
        VLIBErrSet(VLIB_ERR_PARSE, kSource, __LINE__);
        return -1;
      }
      kept = KnownGroup(groups, entry, key, domain.groupsStale);
    } else {
      kept = KnownUser(users, entry, key, domain.usersStale);
    }
    // The renaming keys are compared with the uppercase key.
    if (kept.empty() && std::find(domain.renaming.begin(), domain.renaming.end(), key) != domain.renaming.end())
      kept = entry;
    if (kept.empty()) continue;
    if (!joined.empty()) joined += ',';
    joined += kept;
  }
  // *buffer is updated before the result is checked, so the caller keeps the current block even
  // when growing it fails.
  void *block = *buffer;
  int grown = VELTCheckAndRealloc(&block, size, static_cast<int>(joined.size()) + 1);
  *buffer = static_cast<char *>(block);
  if (grown != 0) return -1;
  // Zeroing the whole block terminates the copied text, which copy() does not do.
  memset(*buffer, 0, static_cast<size_t>(*size));
  joined.copy(*buffer, joined.size());
  return 0;
}
