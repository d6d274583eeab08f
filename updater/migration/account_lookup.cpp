/*
 * Scans the account files entry by entry with fgetpwent and fgetgrent, stopping at the first exact
 * name match. A file that cannot be opened counts as no match.
 */
#include "account_lookup.h"

#include <grp.h>
#include <pwd.h>

#include <cstdio>
#include <cstring>

bool UPDTUserExists(const char *name, uid_t *uid) {
  // "e" opens the file close-on-exec.
  std::FILE *file = std::fopen("/etc/passwd", "re");
  if (file == nullptr) return false;
  bool found = false;
  while (const passwd *entry = fgetpwent(file)) {
    if (std::strcmp(entry->pw_name, name) != 0) continue;
    if (uid != nullptr) *uid = entry->pw_uid;
    found = true;
    break;
  }
  std::fclose(file);
  return found;
}

bool UPDTGroupExists(const char *name, gid_t *gid) {
  std::FILE *file = std::fopen("/etc/group", "re");
  if (file == nullptr) return false;
  bool found = false;
  while (const group *entry = fgetgrent(file)) {
    if (std::strcmp(entry->gr_name, name) != 0) continue;
    if (gid != nullptr) *gid = entry->gr_gid;
    found = true;
    break;
  }
  std::fclose(file);
  return found;
}
