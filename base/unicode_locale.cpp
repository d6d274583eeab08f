#include "unicode_internal.h"

namespace {

char localeName[32];  // never set by this system: the root locale
bool localeKnown;

}  // namespace

char *VLIBIUnicodeLocaleBuffer() { return localeName; }
bool &VLIBIUnicodeLocaleKnown() { return localeKnown; }
