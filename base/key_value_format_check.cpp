/*
 * Each search starts after the previous find, so "%s", "=", "%s" and a line feed must appear in
 * that order; a NULL format passes.
 */
#include <cstring>

#include "vlib/szhash.h"

int VLIBIKeyValueFormatCheck(const char *format) {
  if (format == nullptr) return 1;
  const char *key = strstr(format, "%s");
  const char *equals = key ? strchr(key + 2, '=') : nullptr;
  const char *value = equals ? strstr(equals + 1, "%s") : nullptr;
  const char *newline = value ? strchr(value + 2, '\n') : nullptr;
  return newline != nullptr;
}
