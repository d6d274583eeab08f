/*
 * Points *name at the shared locale buffer even when the call fails, then looks for that name in a
 * fixed list of known names. A match is recorded, so later calls skip the search unless force is
 * non-null. An unknown name returns -1 with not found.
 */
#include <cstring>

#include "unicode_internal.h"
#include "vlib/error.h"
#include "vlib/unicode.h"

constexpr const char *kSource = "unicode_get_locale";

namespace {

constexpr const char *kKnownLocales[] = {
    "", "de_DE", "en_US", "es_ES", "fr_FR", "it_IT", "ja_JP", "ko_KR", "pt_BR", "zh__PINYIN", "zh_TW_STROKE",
};

}  // namespace

int VLIBUnicodeGetLocale(const void *force, const char **name) {
  if (name == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  const char *locale = VLIBIUnicodeLocaleBuffer();
  *name = locale;
  bool &known = VLIBIUnicodeLocaleKnown();
  if (known && force == nullptr) return 1;
  for (const char *candidate : kKnownLocales) {
    if (strcmp(candidate, locale) == 0) {
      known = true;
      return 1;
    }
  }
  VLIBErrSet(VLIB_ERR_NOT_FOUND, kSource, __LINE__);
  return -1;
}
