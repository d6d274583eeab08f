#include <cstring>

#include "unicode_internal.h"
#include "vlib/unicode.h"

namespace {

// The converter table: its indexes are stored in settings and derived from
// language codes, so rows never move.
constexpr const char *kConverterTable[VLIB_CONVERTER_COUNT] = {
    "UTF-8",
    "UTF-16",
    "velt_win_english",
    "velt_win_greek",
    "velt_win_westeuro",
    "velt_win_latin2",
    "velt_win_turkish",
    "velt_win_icelandic",
    "velt_win_cyrillic",
    "velt_win_japanese",
    "velt_win_chinsimp",
    "velt_win_korean",
    "velt_win_chintrad",
    "velt_win_easteuro_1250",
    "velt_win_cyrillic_1251",
    "velt_win_westeuro_1252",
    "velt_win_greek_1253",
    "velt_win_turkish_1254",
    "velt_mac_eng_euro",
    "velt_mac_greek",
    "velt_mac_eng_euro",
    "velt_mac_eng_euro",
    "velt_mac_turkish",
    "velt_mac_eng_euro",
    "velt_mac_cyrillic",
    "velt_mac_japanese",
    "velt_mac_chinsimp",
    "velt_mac_korean",
    "velt_mac_chintrad",
    "velt_mac_eng_euro",
    "velt_mac_cyrillic",
    "velt_mac_eng_euro",
    "velt_mac_greek",
    "velt_mac_turkish",
};

struct StockConverter {
  const char *applianceName;
  const char *stockName;
};

// The appliance's converter names and the stock ICU converters of the same
// code pages: the "win" names without a number are the older DOS code pages
// that go with each Windows one. Stock ICU has no Mac CJK code pages, so
// those names stay unmatched.
constexpr StockConverter kStockConverters[] = {
    {"velt_win_english", "ibm-437"},
    {"velt_win_greek", "ibm-737"},
    {"velt_win_westeuro", "ibm-850"},
    {"velt_win_latin2", "ibm-852"},
    {"velt_win_turkish", "ibm-857"},
    {"velt_win_icelandic", "ibm-861"},
    {"velt_win_cyrillic", "ibm-866"},
    {"velt_win_japanese", "windows-932"},
    {"velt_win_chinsimp", "windows-936"},
    {"velt_win_korean", "windows-949"},
    {"velt_win_chintrad", "windows-950"},
    {"velt_win_easteuro_1250", "windows-1250"},
    {"velt_win_cyrillic_1251", "windows-1251"},
    {"velt_win_westeuro_1252", "windows-1252"},
    {"velt_win_greek_1253", "windows-1253"},
    {"velt_win_turkish_1254", "windows-1254"},
    {"velt_mac_eng_euro", "macintosh"},
    {"velt_mac_greek", "x-mac-greek"},
    {"velt_mac_turkish", "x-mac-turkish"},
    {"velt_mac_cyrillic", "x-mac-cyrillic"},
};

}  // namespace

const char *VLIBIUnicodeConverterTableName(int index) { return kConverterTable[index]; }

const char *VLIBIUnicodeStockConverterName(const char *applianceName) {
  if (strcmp(applianceName, "UTF-8") == 0 || strcmp(applianceName, "UTF-16") == 0) return applianceName;
  for (const StockConverter &converter : kStockConverters) {
    if (strcmp(converter.applianceName, applianceName) == 0) return converter.stockName;
  }
  return nullptr;
}
