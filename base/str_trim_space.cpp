/*
 * Keeps the part of text that VLIBITrimValue keeps, writes it to out or back over text, and
 * returns its length.
 */
#include <cstring>

#include "key_line.h"
#include "vlib/error.h"
#include "vlib/str.h"

constexpr const char *kSource = "str_trim_space";

int VLIBStrTrimSpace(char *text, char *out) {
  if (text == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  size_t length = strlen(text);
  // out may equal text but must not start inside it past its first byte.
  if (out != nullptr && out > text && out <= text + length) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  std::string_view kept = VLIBITrimValue(std::string_view(text, length));
  char *target = out != nullptr ? out : text;
  // An empty result writes only the terminator.
  if (!kept.empty()) memmove(target, kept.data(), kept.size());
  target[kept.size()] = '\0';
  return static_cast<int>(kept.size());
}
