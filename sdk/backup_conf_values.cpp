/*
 * Reads one key of a set's hash either as an owned text copy or as an integer, with a default for
 * absent keys.
 */
#include <cstdlib>
#include <cstring>

#include "backup_conf_internal.h"
#include "vlib/szhash.h"

char *BackupIStrCopy(const VLIBSZHASH *keys, const char *key) {
  const char *value = SzVLIBSzHashGetValue(keys, key);
  return strdup(value == nullptr ? "" : value);
}

int BackupIIntValue(const VLIBSZHASH *keys, const char *key, int fallback) {
  const char *value = SzVLIBSzHashGetValue(keys, key);
  // atoi gives 0 for text without leading digits, such as "abc".
  return value == nullptr ? fallback : std::atoi(value);
}
