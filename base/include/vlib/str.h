// Small text operations: trimming, splitting into string lists, joining,
// one-shot replacement, the ':'/';' escaping of colon-separated records,
// a reallocation wrapper, Base64, the byte scrambler of stored passwords and
// the quoting of one shell argument.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vlib/szlist.h"

// size 0 frees block; a failed allocation frees block too and gives NULL.
void *VLIBRealloc(void *block, size_t size);
// Trims blanks at both ends, then one pair of enclosing double quotes; in
// place when out is NULL or text. Returns the new length.
int VLIBStrTrimSpace(char *text, char *out);
// strsep that skips empty tokens.
char *VLIBStrSepSkipEmpty(char **text, const char *delimiters);
// Pushes the non-empty tokens of text onto an existing list; returns their count.
int VLIBStrTok(const char *text, const char *delimiters, VLIBSZLIST **list);
// Pushes every token of text, empty ones included, onto the list (made when
// *list is NULL); returns their count.
int VLIBStrSep(const char *text, const char *delimiters, VLIBSZLIST **list);
// Pushes the trimmed key and value of a "key=value" line onto an existing list.
int VLIBStrSepPair(const char *line, VLIBSZLIST **list);
// Joins the non-NULL strings with separator into *buffer (allocated or grown,
// its size stored back in *size).
int VLIBStrJoin(const char *const *strings, int count, const char *separator, char **buffer, int *size);
// Replaces the first occurrence of old by replacement, into out or in place
// (out NULL); capacity must hold the result. 1 replaced, 0 absent, -1 error.
int VLIBStrReplace(char *text, const char *old, const char *replacement, char *out, int capacity);
// ':' -> ";," and ';' -> ";;" into out; returns the output length.
int VLIBStrEncodeColon(const char *text, char *out, int capacity);
// The reverse of VLIBStrEncodeColon; returns the output length.
int VLIBStrDecodeColon(const char *text, char *out, int capacity);
// Decodes standard Base64; *outSize: capacity in, bytes written out.
// 1 when the whole length was consumed in groups of four, else 0.
int VLIBBase64Decode(const char *text, int length, unsigned char *out, int *outSize);
// Encodes data into one line held in a static buffer of the library (valid
// until the next call); NULL for NULL data or data longer than
// VLIB_BASE64_ONE_LINE_MAX bytes.
inline constexpr int VLIB_BASE64_ONE_LINE_MAX = 1533;
char *SzBase64EncodeOneLine(const unsigned char *data, int length);
// text as one single-quoted shell argument, each ' in it written as '\''.
// Paths go into command lines this way: they may hold blanks and quotes.
std::string ShellQuoted(std::string_view text);

// The constants the scrambler derives its tables from. They hide a stored
// password from a casual look; they are not a secret.
struct VELTSTRCRYPTSETTING {
  char keyText[10];  // 9 characters, fed to crypt()
  char salt[3];      // 2 characters of crypt()'s traditional DES form
  uint32_t start;    // start value of the accumulator
  uint32_t multiplier;
  uint32_t modulus;  // at most 0x10000
};
extern const VELTSTRCRYPTSETTING VELT_STR_CRYPT_DEFAULT_SETTING;
// Replaces the setting in force (NULL restores the default); -1 with 0x0D00
// for a key that is not 9 characters, a salt that is not 2, or a modulus
// outside 1 to 0x10000.
int VELTStrCryptSettingSet(const VELTSTRCRYPTSETTING *setting);
// Scrambles text byte by byte into out (zeroed first, outSize bytes, which
// must exceed the text's length). Scrambling the output again with the same
// length gives the text back. 0 or -1.
int VELTStrCrypt(const char *text, char *out, int outSize);
