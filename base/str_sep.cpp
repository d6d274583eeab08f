/*
 * Splits text at each delimiter with strsep, keeping empty tokens, and allocates the list when
 * *list is NULL.
 */
#include <cstring>

#include "str_push_tokens.h"
#include "vlib/error.h"
#include "vlib/str.h"

constexpr const char *kSource = "str_sep";

int VLIBStrSep(const char *text, const char *delimiters, VLIBSZLIST **list) {
  if (text == nullptr || delimiters == nullptr || list == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // A failed allocation returns -1 without recording a further error here.
  if (*list == nullptr && (*list = PslVLIBSzListAlloc(0)) == nullptr) return -1;
  return VLIBIStrPushTokens(text, delimiters, list, strsep, "str_sep");  // strsep keeps empty tokens
}
