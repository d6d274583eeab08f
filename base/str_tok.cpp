#include "str_push_tokens.h"
#include "vlib/error.h"
#include "vlib/str.h"

int VLIBStrTok(const char *text, const char *delimiters, VLIBSZLIST **list) {
  if (text == nullptr || delimiters == nullptr || list == nullptr || *list == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, "str_tok", __LINE__);
    return -1;
  }
  return VLIBIStrPushTokens(text, delimiters, list, VLIBStrSepSkipEmpty, "str_tok");
}
