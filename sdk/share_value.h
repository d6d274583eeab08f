// The stored share value's words: little-endian 32-bit, the same on both
// builds. String offsets count from byte 4 (the record image's start).
#pragma once

#include <cstdint>
#include <cstring>

enum ShareValueWord : int {
  kShareWordZero = 0,
  kShareWordName = 4,  // then comment, path, invalid users, write list, read list
  kShareWordType = 28,
  kShareWordBrowseable = 32,
  kShareWordFtp = 36,
  kShareWordValueLength = 40,
  kShareWordRecordSize = 44,
  kShareImageStart = 4,
};

inline uint32_t ShareValueWordGet(const unsigned char *value, int offset) {
  return static_cast<uint32_t>(value[offset]) | static_cast<uint32_t>(value[offset + 1]) << 8 |
         static_cast<uint32_t>(value[offset + 2]) << 16 | static_cast<uint32_t>(value[offset + 3]) << 24;
}

inline void ShareValueWordSet(unsigned char *value, int offset, uint32_t word) {
  for (int i = 0; i < 4; ++i) value[offset + i] = static_cast<unsigned char>(word >> (8 * i));
}
