/*
 * Opens one collator for the current locale on the first call and keeps it in a static for later
 * calls. A failure keeps nothing, so the next call tries again. The data folder is chosen before
 * ucol_open because collation needs ICU's data.
 */
#include <unicode/ucol.h>

#include "unicode_internal.h"
#include "vlib/error.h"
#include "vlib/unicode.h"

constexpr const char *kSource = "unicode_open_collator";

UCollator *VLIBUnicodeOpenCollator() {
  static UCollator *collator;
  if (collator != nullptr) return collator;
  VLIBIUnicodeChooseDataFolder();
  const char *locale = nullptr;
  if (VLIBUnicodeGetLocale(nullptr, &locale) < 0) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  UCollator *opened = ucol_open(locale, &status);  // "" is the root locale
  if (U_FAILURE(status) || opened == nullptr) {
    if (opened != nullptr) ucol_close(opened);
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return nullptr;
  }
  collator = opened;
  return collator;
}
