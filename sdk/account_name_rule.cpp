/*
 * Checks account names byte by byte: one function applies the length and character rule, the other
 * looks for adjacent white-space bytes.
 */
#include "account_name_rule.h"

#include <cstring>

#include "vlib/unicode.h"

int AccountNameRuleCheck(const char *name, int maxCharacters) {
  if (name == nullptr || name[0] == '\0') return 0;
  int characters = VLIBUnicodeUTF8StrCountChar(name);
  // The count is in code points, so a two-byte character counts once; a negative count is refused.
  if (characters < 1 || characters > maxCharacters) return 0;
  size_t length = strlen(name);
  // The name is known to be non-empty here, so length - 1 indexes its last byte.
  if (name[0] == '-' || name[0] == ' ' || name[length - 1] == ' ') return 0;
  for (const char *c = name; *c != '\0'; ++c) {
    auto byte = static_cast<unsigned char>(*c);
    bool allowed = byte >= 0x80 || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                   (byte >= '0' && byte <= '9') || strchr(" .-_", byte) != nullptr;
    if (!allowed) return 0;
  }
  return 1;
}

bool AccountNameHasFoldedRun(const char *name) {
  constexpr const char kWhiteSpace[] = " \t\n\v\f\r";
  // The loop stops at the next-to-last byte, so c[1] is never read past the terminator; "a  b" is
  // found at its second byte.
  for (const char *c = name; c[0] != '\0' && c[1] != '\0'; ++c)
    if (strchr(kWhiteSpace, c[0]) != nullptr && strchr(kWhiteSpace, c[1]) != nullptr) return true;
  return false;
}
