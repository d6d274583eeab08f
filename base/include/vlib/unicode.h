// Unicode case mapping, case-insensitive comparison, code-point counting and
// code-page conversion of UTF-8 texts over ICU. The collator and converters
// are opened on first use and kept for the life of the process.
#pragma once

#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/utypes.h>

// Converter indexes of the converter table (0 to 33).
enum : int {
  VLIB_CONVERTER_UTF8 = 0,
  VLIB_CONVERTER_UTF16 = 1,
  VLIB_CONVERTER_COUNT = 34,
  VLIB_CONVERTER_MAC_OFFSET = 16,  // the Mac converter of a Windows code page's family
};

// Kinds of code page asked from VLIBUnicodeCodepageValueParse.
enum : int {
  VLIB_CODEPAGE_WINDOWS = 1,
  VLIB_CODEPAGE_DOS = 2,
  VLIB_CODEPAGE_MAC = 3,
  VLIB_CODEPAGE_MEDIA_SERVICE = 4,
};

// Upper-cases text into out (size bytes); returns the UTF-8 length of the
// result, which is copied only when shorter than size (else out gets "").
int VLIBUnicodeUTF8StrUpper(const char *text, char *out, int size);
// -1, 0 or 1 for a less, equal or greater than b ignoring case; -2 on error.
int VLIBUnicodeUTF8StrCaseCmp(const char *a, const char *b);
// 1 when a and b are equal under Unicode simple case folding (one code
// point to one, so "admin" and "adm\u0131n", or "STRASSE" and "stra\u00DFe",
// stay different), 0 when not, -1 on error.
int VLIBUnicodeUTF8StrFoldEqual(const char *a, const char *b);
// Upper-cases a UTF-16 text into *buffer (capacity units), growing *buffer
// with realloc once when the result does not fit; returns its length.
int VLIBUnicodeUTF16StrUpper(const UChar *text, UChar **buffer, int capacity);
// Number of code points of a UTF-8 text, or -1.
int VLIBUnicodeUTF8StrCountChar(const char *text);
UCollator *VLIBUnicodeOpenCollator();
// Stores the current locale name through name; 1 when it is a known locale.
int VLIBUnicodeGetLocale(const void *force, const char **name);
UConverter *VLIBUnicodeOpenConvertor(int index);
// Converts UTF-8 text into the code page of a converter index; returns the
// converted length, copied to out only when shorter than size.
int VLIBUnicodeStrUTF8ToCP(int index, const char *text, char *out, int size);
// Converter index for a language code ("enu", "ger", ...) and a kind.
int VLIBUnicodeCodepageValueParse(int kind, const char *language);
// Converter index of the appliance's language setting ("/etc/veltinfo.conf").
int VELTConfCodePageGet(int kind, int *index);
