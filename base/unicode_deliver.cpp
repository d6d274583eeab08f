/*
 * A 3-byte result leaves out empty with size 3; size 4 holds it.
 */
#include <cstring>

#include "unicode_internal.h"

void VLIBIUnicodeDeliver(const char *result, int length, char *out, int size) {
  if (length < size) {
    memcpy(out, result, length);
    out[length] = '\0';
  } else if (size > 0) {
    out[0] = '\0';
  }
}
