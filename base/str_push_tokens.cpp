/*
 * Splits a private copy of text with the given step function, so text itself is never modified.
 */
#include "str_push_tokens.h"

#include <cstdlib>
#include <cstring>

#include "vlib/error.h"

int VLIBIStrPushTokens(const char *text, const char *delimiters, VLIBSZLIST **list, VLIBTOKENSTEP next,
                       const char *source) {
  char *copy = strdup(text);
  if (copy == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, source, __LINE__);
    return -1;
  }
  int count = 0;
  char *cursor = copy;
  while (char *token = next(&cursor, delimiters)) {
    if (VLIBSzListPush(list, token) < 0) {
      count = -1;
      break;
    }
    ++count;
  }
  // Tokens point into copy; when a push fails, the tokens already pushed stay on the list.
  free(copy);
  return count;
}
