// Helpers shared by the Unicode functions.
#pragma once

#include <unicode/utypes.h>

// Tells ICU where its data package ("icudt72l.dat") lies, once, before
// the first use of ICU data: the folder named by "ICU_DATA", else the
// running program's folder when the package is there, else "/usr/lib".
// Without the package the ICU calls that need data fail with their code.
void VLIBIUnicodeChooseDataFolder();

// The current locale name: a 32-byte buffer that stays empty (ICU's root
// locale) unless set, and whether it was found among the known names.
char *VLIBIUnicodeLocaleBuffer();
bool &VLIBIUnicodeLocaleKnown();

// Converts a UTF-8 text into a new malloc'd UTF-16 buffer of 2 × bytes + 1
// units (enough for any UTF-8 text). Returns the length in units, or -1 with
// 0x0200 or 0x8000 (and *units NULL).
int VLIBIUnicodeUTF8ToUTF16(const char *text, UChar **units);
// The upper-cased UTF-16 form of a UTF-8 text in a new malloc'd buffer.
// Returns its length, or -1 with the failing step's code (and *upper NULL).
int VLIBIUnicodeUTF8ToUpperUTF16(const char *text, UChar **upper);

// Copies a result of length bytes into out (size bytes) when it fits with
// its terminator, else leaves the empty text there; the caller detects the
// overflow by the length it returns.
void VLIBIUnicodeDeliver(const char *result, int length, char *out, int size);

// The name of the table row index (0 to 33) of the converter table.
const char *VLIBIUnicodeConverterTableName(int index);
// The stock ICU converter that stands for a converter name of the appliance,
// or NULL when the stock data has none that matches.
const char *VLIBIUnicodeStockConverterName(const char *applianceName);
