#include "str_push_tokens.h"
#include "vlib/error.h"
#include "vlib/str.h"

constexpr const char *kSource = "str_tok";

// Splits text into non-empty tokens; unlike VLIBStrSep, it needs an existing list and never
// allocates one.
int VLIBStrTok(const char *text, const char *delimiters, VLIBSZLIST **list) {
  if (text == nullptr || delimiters == nullptr || list == nullptr || *list == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  return VLIBIStrPushTokens(text, delimiters, list, VLIBStrSepSkipEmpty, "str_tok");
}
