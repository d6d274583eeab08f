/*
 * Table-driven tests fix the behaviour of the vlib string helpers: trimming, separator splitting,
 * key=value splitting, joining, first-occurrence replacement, colon escaping and the realloc
 * wrapper. Trim and replace run each case both in place with a null output and into a separate
 * buffer, then check that the source stays as it was. Failures show as -1 plus the code VLIBErrGet
 * reports next. The join logging test runs inside ApplianceRoot::runBody and then reads its exit
 * status and recorded syslog lines.
 */
#include "vlib/str.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "approot/appliance_root.h"
#include "szlist_texts.h"
#include "vlib/error.h"

namespace {

TEST(StrTrimSpace, TrimsBlanksAndOnePairOfQuotes) {
  struct Case {
    const char *text;
    const char *expected;
  };
  const Case cases[] = {
      {"  \"ab\" \n", "ab"}, {"\"\"", ""},     {"\" x \"", " x "}, {"\"ab", "\"ab"},
      {"\"", "\""},          {" \t\r\n ", ""}, {"a b", "a b"},     {"\"\"a\"\"", "\"a\""},
  };
  for (const Case &c : cases) {
    std::string inPlace = c.text;
    // With a null output the text is trimmed in place and the new length is returned; for "
    // \"ab\" \n" the blanks go first, then the one quote pair, leaving ab and 2.
    EXPECT_EQ(VLIBStrTrimSpace(inPlace.data(), nullptr), static_cast<int>(strlen(c.expected)));
    EXPECT_STREQ(inPlace.c_str(), c.expected) << c.text;
    std::string source = c.text;
    char out[32];
    VLIBStrTrimSpace(source.data(), out);
    EXPECT_STREQ(out, c.expected);
    EXPECT_EQ(source, c.text);
  }
}

TEST(StrTrimSpace, RefusesAnOutputInsideTheText) {
  char text[] = "  ab";
  // text + 1 points inside the input, so the call is refused rather than copying over its own
  // source.
  EXPECT_EQ(VLIBStrTrimSpace(text, text + 1), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  EXPECT_EQ(VLIBStrTrimSpace(nullptr, nullptr), -1);
}

TEST(StrSplit, SepKeepsEmptyTokensAndTokDropsThem) {
  struct Case {
    const char *text;
    Texts sep;
    Texts tok;
  };
  // Separators side by side or at either end give empty tokens for VLIBStrSep, four for ",a, b,",
  // while blanks inside a token such as " b" are kept.
  const Case cases[] = {
      {"a,,b", {"a", "", "b"}, {"a", "b"}},
      {"", {""}, {}},
      {",a, b,", {"", "a", " b", ""}, {"a", " b"}},
      {"a;b,c", {"a", "b", "c"}, {"a", "b", "c"}},
  };
  for (const Case &c : cases) {
    VLIBSZLIST *sep = nullptr;  // made by the split
    // VLIBStrSep is given a null list and allocates it, while VLIBStrTok needs a list the caller
    // allocated; the null list below is refused.
    EXPECT_EQ(VLIBStrSep(c.text, ",;", &sep), static_cast<int>(c.sep.size()));
    EXPECT_EQ(textsOf(sep), c.sep) << c.text;
    VLIBSZLIST *tok = PslVLIBSzListAlloc(0);
    EXPECT_EQ(VLIBStrTok(c.text, ",;", &tok), static_cast<int>(c.tok.size()));
    EXPECT_EQ(textsOf(tok), c.tok) << c.text;
    VLIBSzListFree(sep);
    VLIBSzListFree(tok);
  }
  VLIBSZLIST *none = nullptr;
  EXPECT_EQ(VLIBStrTok("a", ",", &none), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
}

TEST(StrSplit, SkipEmptyWalksTokensInPlace) {
  char text[] = "::a::b:";
  // The array must be writable, as tokens are walked in place; cursor moves past each returned
  // token until only separators remain.
  char *cursor = text;
  EXPECT_STREQ(VLIBStrSepSkipEmpty(&cursor, ":"), "a");
  EXPECT_STREQ(VLIBStrSepSkipEmpty(&cursor, ":"), "b");
  EXPECT_EQ(VLIBStrSepSkipEmpty(&cursor, ":"), nullptr);
  EXPECT_EQ(VLIBStrSepSkipEmpty(nullptr, ":"), nullptr);
}

TEST(StrSepPair, PushesTrimmedKeyAndValue) {
  struct Case {
    const char *line;
    int result;
    Texts pushed;
  };
  // Only the first = splits; both sides lose blanks and one quote pair, an empty key fails, and a
  // line without = fails yet still leaves its key pushed.
  const Case cases[] = {
      {" k = \"v\" ", 0, {"k", "v"}},
      {"k=a=b", 0, {"k", "a=b"}},
      {"k=", 0, {"k", ""}},
      {"=v", -1, {}},
      {"  = v", -1, {}},
      {"novalue", -1, {"novalue"}},
  };
  for (const Case &c : cases) {
    VLIBSZLIST *list = PslVLIBSzListAlloc(0);
    EXPECT_EQ(VLIBStrSepPair(c.line, &list), c.result) << c.line;
    EXPECT_EQ(textsOf(list), c.pushed) << c.line;
    if (c.result < 0) {
      EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
    }
    VLIBSzListFree(list);
  }
}

TEST(StrJoin, JoinsTheGivenStringsIntoAGrownBuffer) {
  const char *parts[] = {"a", nullptr, "b", "cd"};
  char *buffer = nullptr;
  int size = 0;
  ASSERT_EQ(VLIBStrJoin(parts, 4, ", ", &buffer, &size), 0);
  EXPECT_STREQ(buffer, "a, b, cd");
  // 11 counts the 4 text bytes, one 2-byte separator per gap between the 4 slots with the null one
  // included, and the terminator: two more than the 9 bytes "a, b, cd" uses.
  EXPECT_EQ(size, 1 + 3 * 2 + 4);
  const char *shorter[] = {"x"};
  ASSERT_EQ(VLIBStrJoin(shorter, 1, ",", &buffer, &size), 0);  // big enough: reused and zeroed
  EXPECT_STREQ(buffer, "x");
  EXPECT_EQ(size, 11);
  const char *longer[] = {"0123456789", "0123456789"};
  ASSERT_EQ(VLIBStrJoin(longer, 2, "", &buffer, &size), 0);
  EXPECT_STREQ(buffer, "01234567890123456789");
  free(buffer);
}

TEST(StrJoin, BadInputIsLogged) {
  approot::ApplianceRoot root;
  // Each return code names the check that failed, so a nonzero exit status points at the failing
  // call.
  auto result = root.runBody([] {
    const char *none[] = {nullptr, nullptr};
    char *buffer = nullptr;
    int size = 0;
    if (VLIBStrJoin(none, 2, ",", &buffer, &size) != -1 || VLIBErrGet() != VLIB_ERR_BAD_PARAMETER) return 1;
    if (VLIBStrJoin(none, 0, ",", &buffer, &size) != -1) return 2;
    char given[4];
    buffer = given;
    if (VLIBStrJoin(none, 2, ",", &buffer, &size) != -1) return 3;  // a given buffer of size 0
    return 0;
  });
  ASSERT_EQ(result.exitStatus, 0);
  auto messages = root.syslogMessages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_TRUE(messages[0].starts_with("str_join:") && messages[0].ends_with(" The input array is empty!!"));
  EXPECT_TRUE(messages[1].ends_with(" Bad parameters!!"));
  EXPECT_TRUE(messages[2].ends_with(" Bad parameters!!"));
}

TEST(StrReplace, ReplacesTheFirstOccurrence) {
  struct Case {
    const char *text;
    const char *old;
    const char *replacement;
    int result;
    const char *expected;
  };
  // Only the first match is replaced; a text with no match returns 0 and is left alone, so the
  // out-buffer run is done only for matches.
  const Case cases[] = {
      {"a-b-c", "-", "+", 1, "a+b-c"},
      {"hello", "ll", "LLLL", 1, "heLLLLo"},
      {"hello", "hello", "", 1, ""},
      {"hello", "xyz", "q", 0, "hello"},
  };
  for (const Case &c : cases) {
    char inPlace[32];
    strcpy(inPlace, c.text);
    EXPECT_EQ(VLIBStrReplace(inPlace, c.old, c.replacement, nullptr, sizeof inPlace), c.result);
    EXPECT_STREQ(inPlace, c.expected);
    if (c.result == 1) {
      char text[32], out[32];
      strcpy(text, c.text);
      EXPECT_EQ(VLIBStrReplace(text, c.old, c.replacement, out, sizeof out), 1);
      EXPECT_STREQ(out, c.expected);
      EXPECT_STREQ(text, c.text);
    }
  }
}

TEST(StrReplace, CapacityMustHoldTheResult) {
  char text[16] = "abc";
  // abc with b replaced by xyz becomes axyzc, 5 characters plus the terminator, so capacity 5
  // fails with the text unchanged while 6 succeeds.
  EXPECT_EQ(VLIBStrReplace(text, "b", "xyz", nullptr, 5), -1);  // needs 6
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BUFFER_SIZE);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(VLIBStrReplace(text, "b", "xyz", nullptr, 6), 1);
  EXPECT_EQ(VLIBStrReplace(text, nullptr, "x", nullptr, 6), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
}

TEST(StrColon, EncodingRoundTripsAndDecodingStopsAtABadEscape) {
  struct Case {
    const char *plain;
    const char *encoded;
  };
  const Case cases[] = {{"a:b;c", "a;,b;;c"}, {"", ""}, {"::", ";,;,"}, {";", ";;"}};
  for (const Case &c : cases) {
    char encoded[32], decoded[32];
    EXPECT_EQ(VLIBStrEncodeColon(c.plain, encoded, sizeof encoded), static_cast<int>(strlen(c.encoded)));
    EXPECT_STREQ(encoded, c.encoded);
    EXPECT_EQ(VLIBStrDecodeColon(encoded, decoded, sizeof decoded), static_cast<int>(strlen(c.plain)));
    EXPECT_STREQ(decoded, c.plain);
  }
  char out[16];
  // Decoding stops at the unknown escape ;x and returns the 1 byte written so far; a lone trailing
  // ; is dropped the same way.
  EXPECT_EQ(VLIBStrDecodeColon("a;xb", out, sizeof out), 1);
  EXPECT_STREQ(out, "a");
  EXPECT_EQ(VLIBStrDecodeColon("ab;", out, sizeof out), 2);
  EXPECT_STREQ(out, "ab");
}

TEST(StrColon, BuffersAndArgumentsAreChecked) {
  char out[8];
  // Capacities count the terminator: the 7-byte encoding needs 8 and the 4-byte abcd does not fit
  // in 4; one buffer as both input and output is refused.
  EXPECT_EQ(VLIBStrEncodeColon("a:b;c", out, 7), -1);  // needs 8
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BUFFER_SIZE);
  EXPECT_EQ(VLIBStrEncodeColon("a:b;c", out, 8), 7);
  EXPECT_EQ(VLIBStrDecodeColon("abcd", out, 4), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BUFFER_SIZE);
  EXPECT_EQ(VLIBStrEncodeColon(out, out, 8), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  EXPECT_EQ(VLIBStrDecodeColon(nullptr, out, 8), -1);
}

TEST(Realloc, FreesOnZeroAndKeepsContentOnGrowth) {
  auto *block = static_cast<char *>(VLIBRealloc(nullptr, 4));
  ASSERT_NE(block, nullptr);
  strcpy(block, "abc");
  // Growing may move the block, so the returned pointer replaces the old one and the content must
  // come with it.
  block = static_cast<char *>(VLIBRealloc(block, 4096));
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block, "abc");
  EXPECT_EQ(VLIBRealloc(block, 0), nullptr);
}

}  // namespace
