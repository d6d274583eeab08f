/*
 * Tests the Unicode functions against ICU's root locale. They cover upper-casing into UTF-8 and
 * UTF-16 buffers, code-point counting, case-insensitive comparison and one-to-one folding, locale
 * and collator lookup, opening converters and converting into code pages, and mapping language
 * codes to converter indexes. Most tests call the functions directly and read VLIBErrGet after a
 * failure. The syslog and configuration tests run their body inside an approot::ApplianceRoot,
 * which records syslog messages and holds the written /etc/veltinfo.conf.
 */
#include "vlib/unicode.h"

#include <gtest/gtest.h>
#include <unicode/ustring.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "approot/appliance_root.h"
#include "vlib/error.h"

namespace {

// Upper-cases into a 64-byte stack buffer, so every case text must fit there with its terminator.
std::string upper(const char *text) {
  char out[64];
  int length = VLIBUnicodeUTF8StrUpper(text, out, sizeof out);
  EXPECT_GE(length, 0) << text;
  return out;
}

TEST(UnicodeUpper, MapsFullCaseInTheRootLocale) {
  struct Case {
    const char *text;
    const char *expected;
  };
  const Case cases[] = {
      {"admin", "ADMIN"},
      {"", ""},
      {"Stra\xC3\x9F"
       "e",
       "STRASSE"},                                               // sharp s grows to two letters
      {"i \xC4\xB1 \xC4\xB0", "I I \xC4\xB0"},                   // dotted and dotless i: no Turkish rules
      {"\xC5\x89", "\xCA\xBCN"},                                 // U+0149 gives U+02BC U+004E
      {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},  // no case: unchanged
  };
  for (const Case &c : cases) EXPECT_EQ(upper(c.text), c.expected) << c.text;
}

TEST(UnicodeUpper, ResultLongerThanTheBufferLeavesItEmpty) {
  char out[8] = "junk";
  // The two-character result needs 3 bytes plus the terminator. Size 3 therefore returns the
  // needed length 3 but leaves out empty rather than cut short, and size 4 holds the whole result.
  EXPECT_EQ(VLIBUnicodeUTF8StrUpper("\xC5\x89", out, 3), 3);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(VLIBUnicodeUTF8StrUpper("\xC5\x89", out, 4), 3);
  EXPECT_STREQ(out, "\xCA\xBCN");
  // A null buffer with size 0 only computes the length: the sharp s becomes two letters, giving
  // the 7 bytes of STRASSE.
  EXPECT_EQ(VLIBUnicodeUTF8StrUpper("stra\xC3\x9F"
                                    "e",
                                    nullptr, 0),
            7);  // size query
}

TEST(UnicodeUpper, RejectsBadArgumentsAndInvalidText) {
  char out[8];
  struct Case {
    const char *text;
    char *out;
    int size;
    VLIBERRCODE code;
  };
  const Case cases[] = {
      {nullptr, out, 8, VLIB_ERR_BAD_PARAMETER}, {"a", out, -1, VLIB_ERR_BAD_PARAMETER},
      {"a", nullptr, 8, VLIB_ERR_BAD_PARAMETER}, {"a\xFF", out, 8, VLIB_ERR_CONVERSION},
      {"\xC3", out, 8, VLIB_ERR_CONVERSION},  // cut inside a character
  };
  // Each failure returns -1 and leaves its own code in VLIBErrGet. Null or negative arguments give
  // bad parameter, and malformed UTF-8, including a sequence cut short, gives conversion.
  for (const Case &c : cases) {
    EXPECT_EQ(VLIBUnicodeUTF8StrUpper(c.text, c.out, c.size), -1);
    EXPECT_EQ(VLIBErrGet(), c.code);
  }
}

// The caller's buffer holds one unit, but two sharp s's need four letters plus a terminator, so
// the function grows *buffer and returns 4. The test then frees the grown buffer, and a size of 0
// is rejected as a bad parameter.
TEST(UnicodeUpper, UTF16BufferGrowsOnceWhenTheResultNeedsMore) {
  const UChar sharpS[] = {0x00DF, 0x00DF, 0};
  auto *buffer = static_cast<UChar *>(malloc(sizeof(UChar)));
  ASSERT_EQ(VLIBUnicodeUTF16StrUpper(sharpS, &buffer, 1), 4);
  const UChar expected[] = {'S', 'S', 'S', 'S', 0};
  EXPECT_EQ(u_strcmp(buffer, expected), 0);
  free(buffer);
  EXPECT_EQ(VLIBUnicodeUTF16StrUpper(sharpS, &buffer, 0), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
}

TEST(UnicodeCount, CountsCodePoints) {
  struct Case {
    const char *text;
    int expected;
  };
  const Case cases[] = {
      {"", 0},
      {"admin", 5},
      {"stra\xC3\x9F"
       "e",
       6},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 3},  // three Japanese characters in nine bytes
      {"\xF0\x9F\x98\x80", 1},                      // outside the BMP: one code point, two units
  };
  for (const Case &c : cases) EXPECT_EQ(VLIBUnicodeUTF8StrCountChar(c.text), c.expected) << c.text;
  // Invalid UTF-8 and a null text both return -1 and are told apart only by the error code.
  EXPECT_EQ(VLIBUnicodeUTF8StrCountChar("\xFF"), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_CONVERSION);
  EXPECT_EQ(VLIBUnicodeUTF8StrCountChar(nullptr), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
}

// Results are compared exactly, so the function must return -1, 0 or 1 rather than any other
// signed value. The zero-width space cases show that an ignorable character still breaks the tie
// instead of making two names equal.
TEST(UnicodeCompare, IgnoresCaseButNeverEquatesDifferentNames) {
  struct Case {
    const char *a;
    const char *b;
    int expected;
  };
  const Case cases[] = {
      {"Admin", "ADMIN", 0},
      {"admin", "admin", 0},
      {"a", "B", -1},
      {"B", "a", 1},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", 0},  // accented letters fold by case
      {"stra\xC3\x9F"
       "e",
       "STRASSE", 0},                     // same upper-case form
      {"ad\xE2\x80\x8Bmin", "admin", 1},  // ignorable zero-width space
      {"admin", "ad\xE2\x80\x8Bmin", -1},
      {"\xEF\xBC\xA1", "A", 1},  // a full-width A is another name
  };
  for (const Case &c : cases) EXPECT_EQ(VLIBUnicodeUTF8StrCaseCmp(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

// Unlike the comparison, folding maps each code point to exactly one. The sharp s, which only full
// folding turns into two letters, therefore matches neither spelling. The result is 1 for equal, 0
// for different and -1 for an error.
TEST(UnicodeFoldEqual, FoldsOneCodePointToOneOnly) {
  struct Case {
    const char *a;
    const char *b;
    int expected;
  };
  const Case cases[] = {
      {"Admin", "aDMIN", 1},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", 1},  // accented letters fold
      {"\xCE\xA3", "\xCF\x82", 1},                    // capital sigma and final sigma
      {"", "", 1},
      {"adm\xC4\xB1n", "admin", 0},  // the dotless i is not folded
      {"adm\xC4\xB1n", "ADMIN", 0},
      {"stra\xC3\x9F"
       "e",
       "STRASSE", 0},  // sharp s folds to two letters only fully
      {"stra\xC3\x9F"
       "e",
       "strasse", 0},
      {"\xEF\xBC\xA1", "A", 0},  // a full-width A is another name
      {"admin", "admins", 0},
      {"admins", "admin", 0},
  };
  for (const Case &c : cases) EXPECT_EQ(VLIBUnicodeUTF8StrFoldEqual(c.a, c.b), c.expected) << c.a << " / " << c.b;
  EXPECT_EQ(VLIBUnicodeUTF8StrFoldEqual(nullptr, "a"), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  EXPECT_EQ(VLIBUnicodeUTF8StrFoldEqual("a", "\xFF"), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_CONVERSION);
}

// Checks that the comparison is a consistent order over 13 names of mixed case, width, script and
// digits. Swapping the arguments must negate the result, and a <= b together with b <= c must give
// a <= c, across all 13 × 13 × 13 = 2197 triples.
TEST(UnicodeCompare, OrderIsTotalOverMixedNames) {
  const std::vector<std::string> names = {
      "admin",        "Admin", "b",  "\xC3\xA9", "e",           "E", "z", "ad\xE2\x80\x8Bmin",
      "\xEF\xBC\xA1", "A",     "10", "9",        "\xE6\x97\xA5"};
  for (const std::string &a : names) {
    for (const std::string &b : names) {
      int ab = VLIBUnicodeUTF8StrCaseCmp(a.c_str(), b.c_str());
      int ba = VLIBUnicodeUTF8StrCaseCmp(b.c_str(), a.c_str());
      EXPECT_EQ(ab, -ba) << a << " / " << b;
      for (const std::string &c : names) {
        if (ab <= 0 && VLIBUnicodeUTF8StrCaseCmp(b.c_str(), c.c_str()) <= 0) {
          EXPECT_LE(VLIBUnicodeUTF8StrCaseCmp(a.c_str(), c.c_str()), 0) << a << " " << b << " " << c;
        }
      }
    }
  }
}

// Errors return -2, outside the -1, 0 and 1 of an order result, so a caller cannot mistake an
// error for an ordering.
TEST(UnicodeCompare, ErrorsGiveMinusTwo) {
  EXPECT_EQ(VLIBUnicodeUTF8StrCaseCmp(nullptr, "a"), -2);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  EXPECT_EQ(VLIBUnicodeUTF8StrCaseCmp("a", nullptr), -2);
  EXPECT_EQ(VLIBUnicodeUTF8StrCaseCmp("a", "\xFF"), -2);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_CONVERSION);
}

// With no locale set, the shared buffer names the root locale (empty). A non-null force argument,
// here any pointer, repeats the lookup even though the first call already recorded the match. The
// collator is opened once, and the same pointer comes back after that.
TEST(UnicodeLocale, RootLocaleIsKnownAndTheCollatorIsKept) {
  const char *name = nullptr;
  EXPECT_EQ(VLIBUnicodeGetLocale(nullptr, &name), 1);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(VLIBUnicodeGetLocale(&name, &name), 1);  // forced lookup
  UCollator *collator = VLIBUnicodeOpenCollator();
  ASSERT_NE(collator, nullptr);
  EXPECT_EQ(VLIBUnicodeOpenCollator(), collator);
}

// Walks every table row. Rows 25 to 28 have no stock match and must fail with an open error on
// each call. Every other row must open, and a second call must return the stored converter.
// Indexes -1 and 34 lie outside the 34 rows.
TEST(UnicodeConverter, EveryRowOpensButTheMacCodePagesStockDataLacks) {
  for (int index = 0; index < VLIB_CONVERTER_COUNT; ++index) {
    bool stockLacksIt = index >= 25 && index <= 28;  // Mac Japanese, Chinese and Korean
    UConverter *converter = VLIBUnicodeOpenConvertor(index);
    if (stockLacksIt) {
      EXPECT_EQ(converter, nullptr) << index;
      EXPECT_EQ(VLIBErrGet(), VLIB_ERR_OPEN);
      EXPECT_EQ(VLIBUnicodeOpenConvertor(index), nullptr) << "failures are tried again";
    } else {
      ASSERT_NE(converter, nullptr) << index;
      EXPECT_EQ(VLIBUnicodeOpenConvertor(index), converter) << "opened once";
    }
  }
  for (int index : {-1, 34}) {
    EXPECT_EQ(VLIBUnicodeOpenConvertor(index), nullptr);
    EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  }
}

// Each case checks the exact bytes. It also checks that a null buffer of size 0 reports the same
// length as the real conversion; the UTF-16 row counts its byte order mark, so "a" gives 4 bytes.
TEST(UnicodeConverter, ConvertsIntoTheCodePageOfTheIndex) {
  struct Case {
    int index;
    const char *text;
    std::string expected;
  };
  const Case cases[] = {
      {0, "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},        // UTF-8 is copied
      {15, "\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},               // Windows 1252
      {2, "\xC3\xA9", "\x82"},                              // DOS 437
      {14, "\xD0\x96", "\xC6"},                             // Windows 1251
      {8, "\xD0\x96", "\x86"},                              // DOS 866
      {9, "\xE6\x97\xA5\xE6\x9C\xAC", "\x93\xFA\x96\x7B"},  // Windows 932
      {31, "\xC3\xA9", "\x8E"},                             // Mac Roman
      {17, "\xC4\x9F", "\xF0"},                             // Windows 1254
      {1, "a",
       std::string("\xFF\xFE"
                   "a\0",
                   4)},                                                     // UTF-16: byte order mark, then the unit
      {1, "\xF0\x9F\x98\x80", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6)},  // a surrogate pair
  };
  for (const Case &c : cases) {
    char out[32];
    int length = VLIBUnicodeStrUTF8ToCP(c.index, c.text, out, sizeof out);
    ASSERT_EQ(length, static_cast<int>(c.expected.size())) << c.index;
    EXPECT_EQ(std::string(out, length), c.expected) << c.index;
    EXPECT_EQ(VLIBUnicodeStrUTF8ToCP(c.index, c.text, nullptr, 0), length) << "size query";
  }
}

TEST(UnicodeConverter, ConversionFailuresAndShortBuffers) {
  char out[4] = "xyz";
  // "abcd" needs 5 bytes with its terminator, so the 4-byte buffer returns 4 and is left empty.
  // Index 25 has no stock converter and fails to open.
  EXPECT_EQ(VLIBUnicodeStrUTF8ToCP(15, "abcd", out, 4), 4);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(VLIBUnicodeStrUTF8ToCP(25, "abc", out, 4), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_OPEN);
  EXPECT_EQ(VLIBUnicodeStrUTF8ToCP(15, "\xFF", out, 4), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_CONVERSION);
  EXPECT_EQ(VLIBUnicodeStrUTF8ToCP(15, nullptr, out, 4), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  EXPECT_EQ(VLIBUnicodeStrUTF8ToCP(34, "a", out, 4), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
}

// Kind 2 picks the DOS column, and kind 3 the Mac one, which is the Windows column plus 16 (15
// becomes 31, 17 becomes 33). Codes match regardless of case, utf8 gives 0 for every kind, and an
// unknown or empty code gives -1.
TEST(UnicodeCodePage, LanguageCodesGiveConverterIndexes) {
  struct Case {
    int kind;
    const char *language;
    int expected;
  };
  const Case cases[] = {
      {1, "ENU", 15}, {2, "ENU", 2}, {3, "ENU", 31}, {4, "enu", 15}, {1, "utf8", 0}, {2, "UTF8", 0}, {3, "utf8", 0},
      {4, "utf8", 0}, {2, "rus", 8}, {3, "trk", 33}, {1, "jpn", 9},  {2, "plk", 5},  {1, "xyz", -1}, {1, "", -1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(VLIBUnicodeCodepageValueParse(c.kind, c.language), c.expected) << c.kind << " " << c.language;
  }
}

// Only a bad kind or a null code is logged, not an unknown code. The message carries the kind, so
// a null code with kind 1 logs "(1)", and exactly two messages must appear.
TEST(UnicodeCodePage, BadKindOrCodeIsLogged) {
  approot::ApplianceRoot root;
  auto result = root.runBody([] {
    if (VLIBUnicodeCodepageValueParse(5, "enu") != -1 || VLIBErrGet() != VLIB_ERR_BAD_PARAMETER) return 1;
    if (VLIBUnicodeCodepageValueParse(1, nullptr) != -1) return 2;
    return 0;
  });
  ASSERT_EQ(result.exitStatus, 0);
  auto messages = root.syslogMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(messages[0].starts_with("unicode_codepage_value_parse:")) << messages[0];
  EXPECT_TRUE(messages[0].ends_with(" Bad parameter (5).")) << messages[0];
  EXPECT_TRUE(messages[1].ends_with(" Bad parameter (1).")) << messages[1];
}

TEST(UnicodeCodePage, LanguageSettingOfTheAppliance) {
  approot::ApplianceRoot root;
  // The value may be quoted. Kinds 1 and 2 take codepage (ger: Windows 15, DOS 4), and kind 4
  // takes codepage_mediaservice (jpn: 9).
  root.writeFile("/etc/veltinfo.conf", "codepage=\"ger\"\ncodepage_mediaservice=jpn\n");
  auto result = root.runBody([] {
    int index = -1;
    if (VELTConfCodePageGet(1, &index) != 0 || index != 15) return 1;
    if (VELTConfCodePageGet(2, &index) != 0 || index != 4) return 2;
    if (VELTConfCodePageGet(4, &index) != 0 || index != 9) return 3;
    if (VELTConfCodePageGet(1, nullptr) != -1 || VLIBErrGet() != VLIB_ERR_BAD_PARAMETER) return 4;
    return 0;
  });
  EXPECT_EQ(result.exitStatus, 0);

  // A missing key, an unknown code, an empty value or an over-long code must each give -1 and
  // leave index at -1.
  for (const char *content : {"other=1\n", "codepage=xyz\n", "codepage=\n", "codepage=toolongcode\n"}) {
    root.writeFile("/etc/veltinfo.conf", content);
    auto failed = root.runBody([] {
      int index = -1;
      return VELTConfCodePageGet(1, &index) == -1 && index == -1 ? 0 : 1;
    });
    EXPECT_EQ(failed.exitStatus, 0) << content;
  }
}

}  // namespace
