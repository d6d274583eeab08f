// A string-to-string hash in one heap block: a 20-byte header, the slots as
// pairs of 32-bit offsets {key, value}, and a string heap filling upward.
// Open addressing with linear probing. Offsets (not pointers) keep the layout
// the same on 32- and 64-bit builds. Functions that may grow the block take
// the address of the hash pointer.
#pragma once

#include <cstdint>
#include <cstdio>

#include "vlib/szlist.h"

enum : int {
  VLIB_SZHASH_SLOTS = 31,
  VLIB_SZHASH_MIN_HEAP = 512,
};

struct VLIBSZHASHPAIR {
  uint32_t key;    // offset of the key in the block, 0 for none
  uint32_t value;  // offset of the value in the block, 0 for none
};

struct VLIBSZHASH {
  int32_t heapSize;   // bytes of the string heap
  int32_t heapFree;   // heap bytes not yet used
  int32_t slots;      // number of slots
  int32_t used;       // slots holding a key
  uint32_t heapNext;  // offset of the next free heap byte
  // slots VLIBSZHASHPAIR follow the header, then the heap
};
static_assert(sizeof(VLIBSZHASH) == 20, "the hash header is five 32-bit words");
static_assert(sizeof(VLIBSZHASHPAIR) == 8, "a slot is two 32-bit words");

VLIBSZHASH *VLIBSzHashAlloc(int heapSize);
void VLIBSzHashFree(VLIBSZHASH *hash);
// The key's value (valid until the next call that may grow the hash), or NULL.
const char *SzVLIBSzHashGetValue(const VLIBSZHASH *hash, const char *key);
int VLIBSzHashSetValue(VLIBSZHASH **hash, const char *key, const char *value);
const char *SzVLIBSzHashRemoveKey(VLIBSZHASH *hash, const char *key);
void VLIBSzHashClear(VLIBSZHASH *hash);
// Counts the keys and, with a list, pushes each key in slot order.
int VLIBSzHashEnumKey(const VLIBSZHASH *hash, VLIBSZLIST **keys);
// Writes "[section]\n" (when given) and one format line per pair
// (default "%s=%s\n", key then value).
int VLIBFileHash2File(FILE *stream, const char *section, const VLIBSZHASH *hash, const char *format);
// 1 when format holds "%s", then "=", then "%s", then a line feed (or is NULL).
int VLIBIKeyValueFormatCheck(const char *format);

// Slot access for readers that walk a hash in slot order.
inline const char *VLIBSzHashSlotKey(const VLIBSZHASH *hash, int slot) {
  auto pairs = reinterpret_cast<const VLIBSZHASHPAIR *>(hash + 1);
  return pairs[slot].key ? reinterpret_cast<const char *>(hash) + pairs[slot].key : nullptr;
}
inline const char *VLIBSzHashSlotValue(const VLIBSZHASH *hash, int slot) {
  auto pairs = reinterpret_cast<const VLIBSZHASHPAIR *>(hash + 1);
  return pairs[slot].value ? reinterpret_cast<const char *>(hash) + pairs[slot].value : nullptr;
}
