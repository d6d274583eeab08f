#include <crypt.h>
#include <syslog.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "crypt_str_crypt_setting.h"
#include "vlib/str.h"

constexpr const char *kSource = "VELTStrCrypt";

namespace {

constexpr int kSeedLength = 13;  // crypt()'s traditional DES result

// The rotor, its inverse and the pairing table (its own inverse), rebuilt
// from the setting on every call.
struct Tables {
  unsigned char rotor[256];
  unsigned char inverse[256];
  unsigned char pairing[256];
};

bool buildTables(Tables &tables) {
  const VELTSTRCRYPTSETTING &setting = VELTIStrCryptSetting();
  const char *crypted = crypt(setting.keyText, setting.salt);
  if (crypted == nullptr || strlen(crypted) != kSeedLength) return false;
  unsigned char seed[kSeedLength];
  memcpy(seed, crypted, kSeedLength);

  uint32_t accumulator = setting.start;
  for (int i = 0; i < kSeedLength; ++i) accumulator = i + accumulator * seed[i];
  for (int i = 0; i < 256; ++i) {
    tables.rotor[i] = static_cast<unsigned char>(i);
    tables.pairing[i] = 0;  // 0: not paired yet
  }
  for (int i = 0; i < 256; ++i) {
    int pos = 255 - i;
    accumulator = accumulator * setting.multiplier + seed[i % kSeedLength];
    uint32_t v = accumulator % setting.modulus;
    std::swap(tables.rotor[pos], tables.rotor[(v & 0xFF) % (pos + 1)]);
    // Entries above pos are all paired, and there is an odd number of them
    // for pos 0, so entry 0 is always paired by the time pos reaches it.
    if (pos > 0 && tables.pairing[pos] == 0) {
      int partner = ((v >> 8) & 0xFF) % pos;
      while (tables.pairing[partner] != 0) partner = (partner + 1) % pos;
      tables.pairing[pos] = static_cast<unsigned char>(partner);
      tables.pairing[partner] = static_cast<unsigned char>(pos);
    }
  }
  for (int i = 0; i < 256; ++i) tables.inverse[tables.rotor[i]] = static_cast<unsigned char>(i);
  return true;
}

}  // namespace

int VELTStrCrypt(const char *text, char *out, int outSize) {
  static Tables tables;
  if (text == nullptr || out == nullptr) {
    syslog(LOG_ERR, "%s %s(%d): wrong parameters", "crypt_str_crypt", kSource, __LINE__);
    return -1;
  }
  size_t length = strlen(text);
  if (outSize < 0 || length >= static_cast<size_t>(outSize)) {
    syslog(LOG_ERR, "%s %s(%d): iLen is not enough!!", "crypt_str_crypt", kSource, __LINE__);
    return -1;
  }
  if (!buildTables(tables)) {
    syslog(LOG_ERR, "%s %s(%d): crypt() failed", "crypt_str_crypt", kSource, __LINE__);
    return -1;
  }
  memset(out, 0, outSize);
  unsigned char fast = 0;
  unsigned char slow = 0;
  for (size_t i = 0; i < length; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    unsigned char x = tables.rotor[static_cast<unsigned char>(c + fast)];
    x = tables.pairing[static_cast<unsigned char>(x + slow)];
    x = tables.inverse[static_cast<unsigned char>(x - slow)];
    out[i] = static_cast<char>(static_cast<unsigned char>(x - fast));
    if (fast == 255) ++slow;
    ++fast;
  }
  return 0;
}
