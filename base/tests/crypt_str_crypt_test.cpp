/*
 * Tests VELTStrCrypt, a position-dependent scrambling that undoes itself when applied twice, along
 * with its replaceable setting and the syslog messages of its refusals.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "approot/appliance_root.h"
#include "vlib/str.h"

namespace {

std::string scramble(const std::string &text) {
  // One byte more than the text, for the terminator the call requires; the 'x' filling shows any
  // byte left unwritten.
  std::string out(text.size() + 1, 'x');
  EXPECT_EQ(VELTStrCrypt(text.c_str(), out.data(), out.size()), 0);
  // Copies text.size() bytes, zero bytes included.
  return std::string(out.c_str(), text.size());
}

TEST(StrCrypt, ScramblingTwiceGivesTheTextBack) {
  for (const std::string &text : {std::string("secret"), std::string("p@ss w0rd!")}) {
    std::string once = scramble(text);
    // A zero byte would cut the second scramble's input short.
    ASSERT_EQ(once.find('\0'), std::string::npos) << "fixture must scramble without zero bytes";
    EXPECT_NE(once, text);
    EXPECT_EQ(scramble(once), text);
  }
}

TEST(StrCrypt, EveryPositionIsItsOwnInversePastTheSlowCounterStep) {
  std::string text;
  for (int i = 0; i < 700; ++i) text += static_cast<char>('A' + i % 26);
  std::string once = scramble(text);
  // The output may hold zero bytes; the text up to the first one comes back.
  size_t readable = once.find('\0');
  ASSERT_GT(readable, 256u) << "fixture must reach the slow counter's first step";
  // Only the prefix before the first zero byte can be scrambled back, so that is what is compared.
  EXPECT_EQ(scramble(once.substr(0, readable)), text.substr(0, readable));
}

TEST(StrCrypt, SameByteScramblesDifferentlyAlongTheText) {
  std::string once = scramble(std::string(8, 'a'));
  // Eight equal input bytes must not all give the same output byte.
  EXPECT_NE(once.find_first_not_of(once[0]), std::string::npos);
}

TEST(StrCrypt, OutputIsZeroedAndExactlyAsLongAsTheText) {
  char out[16];
  memset(out, 'x', sizeof out);
  ASSERT_EQ(VELTStrCrypt("abc", out, sizeof out), 0);
  // Every byte after the three of the text is zeroed up to the buffer size.
  for (size_t i = 3; i < sizeof out; ++i) EXPECT_EQ(out[i], '\0') << i;
}

TEST(StrCrypt, SettingCanBeReplacedAndRestored) {
  std::string withDefault = scramble("secret");
  VELTSTRCRYPTSETTING other = VELT_STR_CRYPT_DEFAULT_SETTING;
  other.start += 1;
  ASSERT_EQ(VELTStrCryptSettingSet(&other), 0);
  std::string withOther = scramble("secret");
  EXPECT_NE(withOther, withDefault);
  if (withOther.find('\0') == std::string::npos) {
    EXPECT_EQ(scramble(withOther), "secret");
  }
  // A null setting restores the default, so later scrambles match withDefault.
  ASSERT_EQ(VELTStrCryptSettingSet(nullptr), 0);
  EXPECT_EQ(scramble("secret"), withDefault);

  VELTSTRCRYPTSETTING bad = VELT_STR_CRYPT_DEFAULT_SETTING;
  bad.modulus = 0;
  EXPECT_EQ(VELTStrCryptSettingSet(&bad), -1);
  strcpy(bad.keyText, "short");
  bad.modulus = 100;
  // A refused setting leaves the current one in force, as the next line checks.
  EXPECT_EQ(VELTStrCryptSettingSet(&bad), -1);
  EXPECT_EQ(scramble("secret"), withDefault);
}

TEST(StrCrypt, RefusalsAreLogged) {
  approot::ApplianceRoot root;
  auto result = root.runBody([] {
    char out[4];
    if (VELTStrCrypt("abcd", out, 4) != -1) return 1;  // needs room for one byte more
    if (VELTStrCrypt(nullptr, out, 4) != -1) return 2;
    if (VELTStrCrypt("abc", out, 4) != 0) return 3;
    return 0;
  });
  ASSERT_EQ(result.exitStatus, 0);
  auto messages = root.syslogMessages();
  // The successful third call logs nothing, so only two messages appear.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(messages[0].starts_with("crypt_str_crypt VELTStrCrypt(")) << messages[0];
  EXPECT_TRUE(messages[0].ends_with("): iLen is not enough!!")) << messages[0];
  EXPECT_TRUE(messages[1].ends_with("): wrong parameters")) << messages[1];
}

}  // namespace
