#include <cstdlib>
#include <cstring>

#include "vlib/error.h"
#include "vlib/str.h"

int VLIBStrTok(const char *text, const char *delimiters, VLIBSZLIST **list) {
  if (text == nullptr || delimiters == nullptr || list == nullptr || *list == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, "str_tok", __LINE__);
    return -1;
  }
  char *copy = strdup(text);
  if (copy == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, "str_tok", __LINE__);
    return -1;
  }
  int count = 0;
  char *cursor = copy;
  while (char *token = VLIBStrSepSkipEmpty(&cursor, delimiters)) {
    if (VLIBSzListPush(list, token) < 0) {
      count = -1;
      break;
    }
    ++count;
  }
  free(copy);
  return count;
}
