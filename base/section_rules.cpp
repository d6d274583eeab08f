/*
 * Checks, before a section is written, that its name and every key-value pair of a hash can be
 * written without changing the file's format. Failures record VLIB_ERR_BAD_PARAMETER under the
 * caller's source and line.
 */
#include "section_rules.h"

#include <cstring>

#include "key_line.h"
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/szhash.h"

bool VLIBISectionNameWritable(const char *name, const char *source, int line) {
  if (name == nullptr || std::strpbrk(name, "\r\n[]") != nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, source, line);
    return false;
  }
  return true;
}

bool VLIBIHashWritable(const VLIBSZHASH *hash, const char *format, const char *source, int line) {
  if (format == nullptr) format = VLIB_KEY_VALUE_FORMAT;
  if (hash == nullptr) return VLIBIKeyValueWritable(format, "key", "value", source, line);
  for (int slot = 0; slot < hash->slots; ++slot) {
    const char *key = VLIBSzHashSlotKey(hash, slot);
    // Empty and removed slots give no key and are skipped; the first pair that fails ends the
    // check.
    if (key != nullptr && !VLIBIKeyValueWritable(format, key, VLIBSzHashSlotValue(hash, slot), source, line)) {
      return false;
    }
  }
  return true;
}
