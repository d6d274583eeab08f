// Password hashes against published vectors, libxcrypt's own verification
// of what we hash, and the salt rules.
#include <crypt.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "../password_hash_internal.h"
#include "approot/appliance_root.h"
#include "velt/password_hash.h"
#include "vlib/error.h"

namespace {

std::string Hex(const unsigned char *bytes, int count = 16) {
  std::string text;
  char pair[3];
  for (int i = 0; i < count; ++i) {
    snprintf(pair, sizeof pair, "%02X", bytes[i]);
    text += pair;
  }
  return text;
}

std::string Md4Hex(const std::string &data) {
  unsigned char digest[16];
  Md4Digest(reinterpret_cast<const unsigned char *>(data.data()), data.size(), digest);
  return Hex(digest);
}

std::string NtHex(const std::string &password) {
  unsigned char digest[16];
  EXPECT_EQ(VELTEncodingSmbMD4Hash(password.c_str(), digest, sizeof digest), 0);
  return Hex(digest);
}

TEST(Md4, Rfc1320Vectors) {
  struct Case {
    std::string input;
    const char *digest;
  };
  const Case cases[] = {
      {"", "31D6CFE0D16AE931B73C59D7E0C089C0"},
      {"a", "BDE52CB31DE33E46245E05FBDBD6FB24"},
      {"abc", "A448017AAF21D8525FC10AE87AA6729D"},
      {"message digest", "D9130A8164549FE818874806E1C7014B"},
      {"abcdefghijklmnopqrstuvwxyz", "D79E1C308AA5BBCDEEA8ED63DF412DA9"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "043F8582F241DB351CE627E153E7F0E4"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "E33B4DDC9C38F2199C3E7B164FCC0536"},
  };
  for (const Case &c : cases) EXPECT_EQ(Md4Hex(c.input), c.digest) << c.input;
}

TEST(NtHash, PublishedVectorsAndUtf16Decoding) {
  EXPECT_EQ(NtHex(""), "31D6CFE0D16AE931B73C59D7E0C089C0");
  EXPECT_EQ(NtHex("password"), "8846F7EAEE8FB117AD06BDD830B7586C");
  // Two- and three-byte characters become one unit, four-byte ones a pair.
  EXPECT_EQ(NtHex("\xC3\xA9"), Md4Hex(std::string("\xE9\x00", 2)));
  EXPECT_EQ(NtHex("\xE4\xB8\xAD"), Md4Hex(std::string("\x2D\x4E", 2)));
  EXPECT_EQ(NtHex("\xF0\x9F\x98\x80"), Md4Hex(std::string("\x3D\xD8\x00\xDE", 4)));
  // Decoding stops at an undecodable byte; the text before it is hashed.
  for (const char *broken : {"ab\x80zz", "ab\xC3", "ab\xF8\x88\x80\x80\x80", "ab\xE4\xB8zz"})
    EXPECT_EQ(NtHex(broken), NtHex("ab")) << broken;
  // At most 127 units.
  EXPECT_EQ(NtHex(std::string(130, 'x')), NtHex(std::string(127, 'x')));
  // A pair that would pass the limit is left out whole.
  EXPECT_EQ(NtHex(std::string(126, 'x') + "\xF0\x9F\x98\x80"), NtHex(std::string(126, 'x')));
  unsigned char small[15];
  EXPECT_EQ(VELTEncodingSmbMD4Hash("x", small, sizeof small), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BUFFER_SIZE);
  EXPECT_EQ(VELTEncodingSmbMD4Hash(nullptr, small, 16), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
}

TEST(NtHash, NeverLogsThePassword) {
  approot::ApplianceRoot root;
  auto result = root.runBody([] {
    unsigned char digest[16];
    return VELTEncodingSmbMD4Hash("Secr3t\xFFpart", digest, sizeof digest) == 0 ? 0 : 1;
  });
  ASSERT_EQ(result.exitStatus, 0);
  auto messages = root.syslogMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].find("Secr3t"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("character 6"), std::string::npos) << messages[0];
}

// The LAN Manager hash reads the code page of the appliance's settings.
TEST(LmHash, PublishedVectorsAndPreparation) {
  approot::ApplianceRoot root;
  root.writeFile("/etc/veltinfo.conf", "codepage=\"enu\"\n");
  auto result = root.runBody([] {
    auto lm = [](const char *password) {
      unsigned char digest[16];
      if (VELTEncodingSmbLMHash(password, digest, sizeof digest) != 0) return std::string("failed");
      return Hex(digest);
    };
    printf("%s\n%s\n%s\n%s\n%s\n%s\n%s\n", lm("").c_str(), lm("password").c_str(), lm("PassWord").c_str(),
           lm("ABCDEFGHIJKLMN").c_str(), lm("abcdefghijklmnXYZ").c_str(), lm("\xC3\xA9").c_str(),
           lm(std::string(200, 'a').c_str()).c_str());
    fflush(stdout);
    return 0;
  });
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  std::string expected = std::string("AAD3B435B51404EEAAD3B435B51404EE\n") + "E52CAC67419A9A224A3B108F3FA6CB6D\n" +
                         "E52CAC67419A9A224A3B108F3FA6CB6D\n";
  ASSERT_TRUE(result.standardOutput.starts_with(expected)) << result.standardOutput;
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = result.standardOutput.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(result.standardOutput.substr(start, end - start));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3], lines[4]);  // only the first 14 bytes count, upper-cased
  EXPECT_NE(lines[5], "failed");  // é exists in the Windows code page
  EXPECT_EQ(lines[6], "failed");  // does not fit the 128-byte text
}

TEST(LmHash, FailsWithoutACodePage) {
  approot::ApplianceRoot root;
  auto result = root.runBody([] {
    unsigned char digest[16];
    return VELTEncodingSmbLMHash("password", digest, sizeof digest) == -1 ? 0 : 1;
  });
  EXPECT_EQ(result.exitStatus, 0);
}

TEST(Md5Crypt, HashesVerifyWithTheSystemCrypt) {
  for (const char *password : {"", "password", "p\xC3\xA4ss:w;rd", "a much longer password than eight"}) {
    std::string hash = SzSDKIWrapMD5Encrypt(password, "");
    ASSERT_TRUE(hash.starts_with("$1$")) << hash;
    // "$1$", 8 salt characters, "$", 22 hash characters.
    EXPECT_EQ(hash.size(), 34u) << hash;
    EXPECT_EQ(std::string(crypt(password, hash.c_str())), hash) << password;
    // Hashing again with the stored hash as salt source reproduces it.
    EXPECT_EQ(std::string(SzSDKIWrapMD5Encrypt(password, hash.c_str())), hash);
  }
}

TEST(Md5Crypt, SaltSources) {
  // Fresh salts differ from call to call.
  std::set<std::string> salts;
  for (int i = 0; i < 20; ++i) salts.insert(std::string(SzSDKIWrapMD5Encrypt("x", "")).substr(0, 12));
  EXPECT_EQ(salts.size(), 20u);
  // A lock mark is never used as salt text.
  for (const char *locked : {"!", "*", "!$1$abcdefgh$0123456789"}) {
    std::string hash = SzSDKIWrapMD5Encrypt("x", locked);
    EXPECT_EQ(hash.find('!'), std::string::npos) << locked;
    EXPECT_EQ(hash.find('*'), std::string::npos) << locked;
  }
  // A locked old hash keeps its salt.
  EXPECT_TRUE(std::string(SzSDKIWrapMD5Encrypt("x", "!$1$abcdefgh$0123456789")).starts_with("$1$abcdefgh$"));
  // A plain salt source gets "$1$" in front.
  EXPECT_TRUE(std::string(SzSDKIWrapMD5Encrypt("x", "abcdefgh")).starts_with("$1$abcdefgh$"));
  // The salt text is cut to 31 characters: "$1$" and 8 salt characters count.
  EXPECT_TRUE(std::string(SzSDKIWrapMD5Encrypt("x", "abcdefghijklmnopqrstuvwxyz0123")).starts_with("$1$abcdefgh$"));
  EXPECT_EQ(SzSDKIWrapMD5Encrypt(nullptr, ""), nullptr);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  EXPECT_EQ(SzSDKIWrapMD5Encrypt("x", nullptr), nullptr);
}

TEST(Md5Crypt, RecognisesStoredHashes) {
  struct Case {
    const char *text;
    int expected;
  };
  const Case cases[] = {
      {"$1$123456789", 0},          {"$1$1234567890", 1}, {"xx$1$abcdefgh$rest", 1}, {"password", 0}, {"", 0}, {"!", 0},
      {"$6$abcdefgh$0123456789", 0}};
  for (const Case &c : cases) EXPECT_EQ(VELTUserIsPasswdMD5Encrypt(c.text), c.expected) << c.text;
  EXPECT_EQ(VELTUserIsPasswdMD5Encrypt(nullptr), 0);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
}

TEST(SaltCharacters, AlphabetAndNegativeValues) {
  struct Case {
    int value;
    char expected;
  };
  const Case cases[] = {{0, '0'}, {10, 'A'}, {36, 'a'}, {62, '.'}, {63, '/'}, {64, '0'}, {-1, '1'}, {INT32_MIN, '0'}};
  for (const Case &c : cases) EXPECT_EQ(UserSaltCharGet(c.value), c.expected) << c.value;
}

}  // namespace
