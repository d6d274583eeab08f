/*
 * Computes the SMB LM hash of a password. LmPrepare upper-cases it and converts it to the
 * configured Windows code page. The first 14 converted bytes form a zero-padded key, and each
 * 7-byte half of that key turns the fixed block kMagic into one 8-byte half of the output. Every
 * buffer holding password text is zeroed whether or not the hash succeeds.
 */
#include <cstring>

#include "password_hash_internal.h"
#include "velt/password_hash.h"
#include "vlib/error.h"
#include "vlib/unicode.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {
constexpr int kTextBytes = 128;
constexpr int kKeyBytes = 14;

// The password upper-cased, then in the appliance's Windows code page.
int LmPrepare(const char *password, char *upper, char *converted) {
  if (VLIBUnicodeUTF8StrUpper(password, upper, kTextBytes) < 0) return -1;
  // A non-empty password that gives an empty upper-cased text did not fit in kTextBytes.
  if (password[0] != '\0' && upper[0] == '\0') {
    VLIBErrSet(VLIB_ERR_BUFFER_SIZE, kSource, __LINE__);
    return -1;
  }
  int converter = 0;
  if (VELTConfCodePageGet(VLIB_CODEPAGE_WINDOWS, &converter) != 0) return -1;
  if (VLIBUnicodeStrUTF8ToCP(converter, upper, converted, kTextBytes) < 0) return -1;
  if (upper[0] != '\0' && converted[0] == '\0') {
    VLIBErrSet(VLIB_ERR_CONVERSION, kSource, __LINE__);
    return -1;
  }
  return 0;
}

}  // namespace

int VELTEncodingSmbLMHash(const char *password, unsigned char *output, int outputSize) {
  if (HashArgumentsCheck(password, output, outputSize) != 0) return -1;
  char upper[kTextBytes] = {};
  char converted[kTextBytes] = {};
  int result = LmPrepare(password, upper, converted);
  if (result == 0) {
    unsigned char key[kKeyBytes] = {};
    memcpy(key, converted, strnlen(converted, kKeyBytes));
    static constexpr unsigned char kMagic[8] = {'K', 'G', 'S', '!', '@', '#', '$', '%'};
    DesBlock(output, kMagic, key);
    DesBlock(output + 8, kMagic, key + 7);
    memset(key, 0, sizeof key);
  }
  memset(upper, 0, sizeof upper);
  memset(converted, 0, sizeof converted);
  return result;
}
