/*
 * Computes the 16-byte MD4 digest of a byte buffer. Md4Digest runs Md4Transform over each whole
 * 64-byte block. It then builds one or two final blocks from the leftover bytes, a 0x80 byte,
 * zeros and the 64-bit bit length, and stores the four state words little-endian as the digest.
 * Md4Transform loads a block as sixteen little-endian words and applies three rounds of sixteen
 * steps to copies of the state before adding them back.
 */
#include <cstdint>
#include <cstring>

#include "password_hash_internal.h"

namespace {

uint32_t Md4F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
uint32_t Md4G(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (x & z) | (y & z); }
uint32_t Md4H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
// Every shift used here is 3 to 19, so 32 - s stays below 32 and both shifts are defined.
uint32_t Md4RotateLeft(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

void Md4LoadBlock(uint32_t words[16], const unsigned char *block) {
  for (int i = 0; i < 16; ++i)
    words[i] = static_cast<uint32_t>(block[4 * i]) | static_cast<uint32_t>(block[4 * i + 1]) << 8 |
               static_cast<uint32_t>(block[4 * i + 2]) << 16 | static_cast<uint32_t>(block[4 * i + 3]) << 24;
}

void Md4StoreU32LE(unsigned char *out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

void Md4Transform(uint32_t state[4], const unsigned char *block) {
  uint32_t x[16];
  Md4LoadBlock(x, block);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  static constexpr int kRound1Shifts[4] = {3, 7, 11, 19};
  static constexpr int kRound2Shifts[4] = {3, 5, 9, 13};
  static constexpr int kRound3Shifts[4] = {3, 9, 11, 15};
  static constexpr int kRound3Order[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
  // Each step updates one of a, b, c, d in turn.
  auto step = [&](int i, uint32_t f, uint32_t word, int shift, uint32_t constant) {
    // i % 4 picks the target in the order a, d, c, b, matching the argument rotation used for f in
    // all three rounds.
    uint32_t *target = i % 4 == 0 ? &a : i % 4 == 1 ? &d : i % 4 == 2 ? &c : &b;
    *target = Md4RotateLeft(*target + f + word + constant, shift);
  };
  for (int i = 0; i < 16; ++i) {
    uint32_t f = i % 4 == 0 ? Md4F(b, c, d) : i % 4 == 1 ? Md4F(a, b, c) : i % 4 == 2 ? Md4F(d, a, b) : Md4F(c, d, a);
    step(i, f, x[i], kRound1Shifts[i % 4], 0);
  }
  for (int i = 0; i < 16; ++i) {
    uint32_t f = i % 4 == 0 ? Md4G(b, c, d) : i % 4 == 1 ? Md4G(a, b, c) : i % 4 == 2 ? Md4G(d, a, b) : Md4G(c, d, a);
    // Round 2 reads the words by column: i = 0, 1, 2, 3, 4 take x[0], x[4], x[8], x[12], x[1].
    step(i, f, x[(i % 4) * 4 + i / 4], kRound2Shifts[i % 4], 0x5A827999);
  }
  for (int i = 0; i < 16; ++i) {
    uint32_t f = i % 4 == 0 ? Md4H(b, c, d) : i % 4 == 1 ? Md4H(a, b, c) : i % 4 == 2 ? Md4H(d, a, b) : Md4H(c, d, a);
    step(i, f, x[kRound3Order[i]], kRound3Shifts[i % 4], 0x6ED9EBA1);
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  memset(x, 0, sizeof x);
}

}  // namespace

void Md4Digest(const unsigned char *data, size_t length, unsigned char digest[16]) {
  uint32_t state[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
  // whole is length rounded down to a multiple of 64; 130 bytes give whole = 128 and rest = 2.
  size_t whole = length - length % 64;
  for (size_t offset = 0; offset < whole; offset += 64) Md4Transform(state, data + offset);
  // The tail, the 0x80 pad byte, zeros and the bit length in two blocks at most.
  unsigned char tail[128] = {};
  size_t rest = length - whole;
  memcpy(tail, data + whole, rest);
  tail[rest] = 0x80;
  // The bit length fills the last 8 bytes, so 56 or more leftover bytes plus the 0x80 byte need a
  // second block: length 60 gives tailLength 128 and the bit count 480 at tail[120..127].
  size_t tailLength = rest < 56 ? 64 : 128;
  uint64_t bits = static_cast<uint64_t>(length) * 8;
  Md4StoreU32LE(tail + tailLength - 8, static_cast<uint32_t>(bits));
  Md4StoreU32LE(tail + tailLength - 4, static_cast<uint32_t>(bits >> 32));
  for (size_t offset = 0; offset < tailLength; offset += 64) Md4Transform(state, tail + offset);
  for (int i = 0; i < 4; ++i) Md4StoreU32LE(digest + 4 * i, state[i]);
  memset(tail, 0, sizeof tail);
  memset(state, 0, sizeof state);
}
