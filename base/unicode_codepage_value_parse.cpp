/*
 * Maps a language code, compared without regard to case, to a converter table index for one kind
 * of code page, using a fixed language table. The DOS kind takes the dos column, the Mac kind adds
 * a fixed offset to the windows column, and the Windows and media-service kinds take the windows
 * column as it is. An unknown code returns -1 without setting an error, while a null code or an
 * unknown kind is logged and sets bad parameter.
 */
#include <strings.h>
#include <syslog.h>

#include "vlib/error.h"
#include "vlib/unicode.h"

constexpr const char *kSource = "unicode_codepage_value_parse";

namespace {

struct Language {
  const char *code;
  int windows;  // converter of the language's Windows code page
  int dos;      // converter of its older DOS code page
};

constexpr Language kLanguages[] = {
    {"utf8", 0, 0},  {"enu", 15, 2}, {"fre", 15, 4},  {"ger", 15, 4}, {"ita", 15, 4}, {"spn", 15, 4}, {"cht", 12, 12},
    {"chs", 10, 10}, {"jpn", 9, 9},  {"krn", 11, 11}, {"ptb", 15, 4}, {"rus", 14, 8}, {"dan", 15, 4}, {"nor", 15, 4},
    {"sve", 15, 4},  {"nld", 15, 4}, {"plk", 13, 5},  {"ptg", 15, 4}, {"hun", 13, 5}, {"trk", 17, 6}, {"csy", 13, 5},
};

}  // namespace

int VLIBUnicodeCodepageValueParse(int kind, const char *language) {
  bool knownKind = kind == VLIB_CODEPAGE_WINDOWS || kind == VLIB_CODEPAGE_DOS || kind == VLIB_CODEPAGE_MAC ||
                   kind == VLIB_CODEPAGE_MEDIA_SERVICE;
  if (language == nullptr || !knownKind) {
    syslog(LOG_ERR, "%s:%d Bad parameter (%d).", kSource, __LINE__, kind);
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  for (const Language &entry : kLanguages) {
    if (strcasecmp(entry.code, language) != 0) continue;
    if (entry.windows == VLIB_CONVERTER_UTF8) return VLIB_CONVERTER_UTF8;
    if (kind == VLIB_CODEPAGE_DOS) return entry.dos;
    // For enu, the windows column value 15 becomes 31, the Mac converter the tests expect.
    if (kind == VLIB_CODEPAGE_MAC) return entry.windows + VLIB_CONVERTER_MAC_OFFSET;
    return entry.windows;
  }
  return -1;
}
