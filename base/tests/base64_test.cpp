/*
 * Tests the one-line Base64 encoder and the decoder through two helpers. encode turns a null
 * result into "<null>" so failures compare as strings. decode passes the buffer capacity in and
 * builds the result from the size it gets back.
 */
#include <gtest/gtest.h>

#include <string>

#include "vlib/error.h"
#include "vlib/str.h"

namespace {

std::string encode(const std::string &data) {
  const char *encoded = SzBase64EncodeOneLine(reinterpret_cast<const unsigned char *>(data.data()), data.size());
  return encoded ? encoded : "<null>";
}

struct Decoded {
  int result;
  std::string bytes;
};

Decoded decode(const std::string &text, int capacity = 64) {
  unsigned char out[64];
  int size = capacity;
  int result = VLIBBase64Decode(text.data(), text.size(), out, &size);
  // size now holds the count of bytes written, at most capacity.
  return {result, std::string(reinterpret_cast<char *>(out), size)};
}

TEST(Base64, EncodesInOneLineWithPadding) {
  struct Case {
    std::string data;
    const char *expected;
  };
  const Case cases[] = {
      {"abc", "YWJj"},
      {"ab", "YWI="},
      {"a", "YQ=="},
      {"", ""},
      {"user:pass word", "dXNlcjpwYXNzIHdvcmQ="},
      {std::string("ab\0c", 4), "YWIAYw=="},  // a zero inside a group is encoded
      {std::string("abc\0de", 6), "YWJj"},    // a group starting with zero ends the text
  };
  for (const Case &c : cases) EXPECT_EQ(encode(c.data), c.expected);
}

TEST(Base64, RoundTripsUpToTheBound) {
  std::string data;
  // The characters run from '!' to 'z' and are never a zero byte, since a group starting with zero
  // would end the encoded text.
  for (int i = 0; i < VLIB_BASE64_ONE_LINE_MAX; ++i) data += static_cast<char>('!' + i % 90);
  std::string encoded = encode(data);
  // 2044 characters are 511 groups of four, with no newline despite the length.
  ASSERT_EQ(encoded.size(), 2044u);
  EXPECT_EQ(encoded.find('\n'), std::string::npos);
  std::string decoded(data.size(), '\0');
  int size = decoded.size();
  EXPECT_EQ(VLIBBase64Decode(encoded.data(), encoded.size(), reinterpret_cast<unsigned char *>(decoded.data()), &size),
            1);
  EXPECT_EQ(decoded, data);

  EXPECT_EQ(encode(data + "x"), "<null>");  // would not fit the line buffer
  EXPECT_EQ(SzBase64EncodeOneLine(nullptr, 3), nullptr);
}

TEST(Base64, DecodesGroupsAndStopsAtTheFirstBadCharacter) {
  struct Case {
    const char *text;
    int result;
    const char *bytes;
  };
  const Case cases[] = {
      {"QQ==", 1, "A"},      {"QUI=", 1, "AB"},      {"QUJD", 1, "ABC"},
      {"QQ", 0, "A"},                                 // trailing short group decoded, not complete
      {"QUJDRA", 0, "ABCD"}, {"QUJD!UJD", 0, "ABC"},  // a character outside the alphabet ends it
      {"QQ==QUJD", 0, ""},                            // padding only in the last group
      {"QQ=A", 0, ""},       {"Q===", 0, ""},        {"", 1, ""},
  };
  // Result 1 means the whole text decoded, and 0 that decoding stopped early or ended on a short
  // group. Bytes decoded before the stop are kept.
  for (const Case &c : cases) {
    Decoded decoded = decode(c.text);
    EXPECT_EQ(decoded.result, c.result) << c.text;
    EXPECT_EQ(decoded.bytes, c.bytes) << c.text;
  }
}

TEST(Base64, DropsBytesBeyondTheOutSize) {
  // Six bytes decode but the capacity is 4, so the rest is dropped and the result still reports a
  // complete decode.
  Decoded decoded = decode("QUJDREVG", 4);
  EXPECT_EQ(decoded.result, 1);
  EXPECT_EQ(decoded.bytes, "ABCD");
}

}  // namespace
