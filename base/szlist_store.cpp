/*
 * Example: strLow 1024 and "abc" put the text and terminator in bytes 1020 to 1023 and return
 * 1020.
 */
#include <cstring>

#include "szlist_internal.h"

uint32_t VLIBISzListStore(VLIBSZLIST *list, const char *text, int length) {
  list->strLow -= length + 1;
  char *copy = reinterpret_cast<char *>(list) + list->strLow;
  memcpy(copy, text, length);
  copy[length] = '\0';
  return list->strLow;
}
