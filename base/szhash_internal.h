// Layout helpers and internal steps of the string hash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vlib/szhash.h"

inline VLIBSZHASHPAIR *VLIBISzHashPairs(VLIBSZHASH *hash) { return reinterpret_cast<VLIBSZHASHPAIR *>(hash + 1); }
inline const VLIBSZHASHPAIR *VLIBISzHashPairs(const VLIBSZHASH *hash) {
  return reinterpret_cast<const VLIBSZHASHPAIR *>(hash + 1);
}
inline char *VLIBISzHashText(VLIBSZHASH *hash, uint32_t offset) { return reinterpret_cast<char *>(hash) + offset; }
inline const char *VLIBISzHashText(const VLIBSZHASH *hash, uint32_t offset) {
  return reinterpret_cast<const char *>(hash) + offset;
}
inline bool VLIBISzHashSlotEmpty(const VLIBSZHASHPAIR &pair) { return pair.key == 0 && pair.value == 0; }
inline long long VLIBISzHashBlockBytes(long long slots, long long heapSize) {
  return static_cast<long long>(sizeof(VLIBSZHASH)) + slots * sizeof(VLIBSZHASHPAIR) + heapSize;
}
// Whether text points into the hash's block (and so moves when it grows).
inline bool VLIBISzHashHolds(const VLIBSZHASH *hash, const char *text) {
  auto *begin = reinterpret_cast<const char *>(hash);
  return text >= begin && text < begin + VLIBISzHashBlockBytes(hash->slots, hash->heapSize);
}

// A zeroed hash of slots slots and a heap of heapSize bytes; NULL with 0x0200.
VLIBSZHASH *VLIBISzHashAllocate(int slots, int heapSize);
// The hash of a key of length bytes: its bytes summed as little-endian
// 32-bit words (the last one padded with zero bytes), with wrap-around.
// The home slot is the hash modulo the slot count.
uint32_t VLIBISzHashKey(const char *key, size_t length);

// A text with its length in bytes, measured once.
struct VLIBISzHashSized {
  const char *text;
  size_t length;
};
inline VLIBISzHashSized VLIBISzHashMeasure(const char *text) { return {text, strlen(text)}; }
// A key with what every probe of it needs, computed once per call.
struct VLIBISzHashProbeKey {
  VLIBISzHashSized key;
  uint32_t hash;
};
inline VLIBISzHashProbeKey VLIBISzHashProbe(const char *key) {
  VLIBISzHashSized measured = VLIBISzHashMeasure(key);
  return {measured, VLIBISzHashKey(measured.text, measured.length)};
}

// The slot holding key, or -1.
int VLIBISzHashFind(const VLIBSZHASH *hash, const VLIBISzHashProbeKey &key);
// The slot holding key or, when absent, the home slot when it is empty,
// else the first free slot after it in the probe chain; -1 when none is free.
int VLIBISzHashFindSlot(const VLIBSZHASH *hash, const VLIBISzHashProbeKey &key);
// Copies text and its terminator to the heap's next bytes; returns its
// offset. The caller has made room.
uint32_t VLIBISzHashCopyToHeap(VLIBSZHASH *hash, VLIBISzHashSized text);
// Copies key and value to the heap's next bytes and points the slot at them;
// the caller has made room.
void VLIBISzHashCopyPair(VLIBSZHASH *hash, int slot, VLIBISzHashSized key, VLIBISzHashSized value);
// Adds key (absent, its slot found by VLIBISzHashFindSlot) with value; the
// slot is searched again only when growing rebuilt the block.
int VLIBISzHashAddPair(VLIBSZHASH **hash, const VLIBISzHashProbeKey &key, int slot, const char *value);
// key and value must not point into the block (it may be rebuilt).
int VLIBISzHashReplaceValue(VLIBSZHASH **hash, const VLIBISzHashProbeKey &key, int slot, const char *value);
// Makes room for bytes more heap bytes and keeps a quarter of the slots
// free, rebuilding the block when needed; 0, or -1 with 0x0200.
int VLIBISzHashGrow(VLIBSZHASH **hash, int bytes);
// A new block of slots and heapSize holding every pair of hash, which is
// freed; NULL with 0x0200 (hash then intact).
VLIBSZHASH *VLIBISzHashRealloc(VLIBSZHASH *hash, int slots, int heapSize);
// Re-inserts every pair of old into fresh, in old's slot order.
void VLIBISzHashRehash(const VLIBSZHASH *old, VLIBSZHASH *fresh);
