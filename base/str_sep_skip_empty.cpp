#include <cstring>

#include "vlib/str.h"

// Works like strsep but skips the empty tokens between adjacent delimiters. Example: "a,,b" with
// "," gives "a", then "b".
char *VLIBStrSepSkipEmpty(char **text, const char *delimiters) {
  if (text == nullptr || delimiters == nullptr) return nullptr;
  char *token;
  while ((token = strsep(text, delimiters)) != nullptr) {
    if (*token != '\0') return token;
  }
  return nullptr;
}
