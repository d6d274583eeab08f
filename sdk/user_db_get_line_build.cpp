/*
 * Loads a colon-style text file into a store, one record per line, each keyed by the key made from
 * the line's name. Lines starting with '#' are skipped; lines with no key field are logged by line
 * number and skipped; names too long for a key are skipped too. Any other failure, including a
 * store write, stops the load with -1. The whole line, with its NUL, becomes the value.
 */
#include <syslog.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "user_store_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int UserDBGetLineBuild(VELTBDB *store, const char *file, const char *separators) {
  if (store == nullptr || file == nullptr || separators == nullptr || separators[0] == '\0') {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  int result = UserFileEachLine(file, [store, file, separators](char *line, int number) {
    std::string name;
    if (line[0] == '#') return 0;
    // The line number only: shadow and Samba lines hold password hashes.
    if (UserLineKeyText(line, separators, &name) == 0) {
      syslog(LOG_ERR, "%s:%d %s format error, line %d", kSource, __LINE__, file, number);
      return 0;
    }
    char key[VELT_USER_KEY_MAX];
    // keyLength excludes the NUL, so the store receives keyLength + 1.
    int keyLength = UserKeyFromName(name.c_str(), key);
    if (keyLength < 0) {
      syslog(LOG_WARNING, "%s:%d %s line %d skipped: its name does not fit a key", kSource, __LINE__, file, number);
      return VLIBErrGet() == VLIB_ERR_BAD_USER_NAME ? 0 : -1;
    }
    return VELTBDbSet(store, key, keyLength + 1, line, static_cast<int>(strlen(line)) + 1) == 0 ? 0 : -1;
  });
  // A result of -2 is the read failure logged here; any nonzero result is returned as -1.
  if (result == -2) syslog(LOG_ERR, "%s:%d Fail to read the end of the file. errno=%d/%m", kSource, __LINE__, errno);
  return result == 0 ? 0 : -1;
}
