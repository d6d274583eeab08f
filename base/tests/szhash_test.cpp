/*
 * Tests fix the behaviour and on-disk order of VLIBSZHASH, a string-to-string hash kept in one
 * block of slots plus a value heap. VLIBSzHashSetValue returns the slot it used, so the tests read
 * the hash function, collision steps and growth straight off returned numbers: keys sum as
 * little-endian 32-bit words modulo the slot count, and a taken slot sends a key to the next. The
 * Hash wrapper frees the block and hands out its address, because setting may replace the block. A
 * memory stream captures what VLIBFileHash2File writes.
 */
#include "vlib/szhash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vlib/error.h"

namespace {

// A hash owned by the test; pass address() to the functions that may grow it.
class Hash {
 public:
  explicit Hash(int heapSize = 0) : hash_(VLIBSzHashAlloc(heapSize)) {}
  ~Hash() { VLIBSzHashFree(hash_); }
  Hash(const Hash &) = delete;
  Hash &operator=(const Hash &) = delete;
  VLIBSZHASH **address() { return &hash_; }
  VLIBSZHASH *operator->() { return hash_; }
  VLIBSZHASH *get() { return hash_; }
  // Passes the hash's address, since a set that grows the block replaces hash_; returns the slot
  // used or -1.
  int set(const std::string &key, const std::string &value) {
    return VLIBSzHashSetValue(&hash_, key.c_str(), value.c_str());
  }
  std::string get(const std::string &key) {
    const char *value = SzVLIBSzHashGetValue(hash_, key.c_str());
    return value ? value : "<absent>";
  }

 private:
  VLIBSZHASH *hash_;
};

std::string keyNumber(int i) { return "key" + std::to_string(100 + i); }

TEST(SzHash, NewHashHasThirtyOneSlotsAndTheMinimumHeap) {
  // Requests below 512 get the 512-byte minimum heap, and the slot count starts at 31 whatever is
  // asked.
  for (int asked : {0, 100, 512}) {
    Hash hash(asked);
    EXPECT_EQ(hash->slots, 31);
    EXPECT_EQ(hash->heapSize, 512);
    EXPECT_EQ(hash->heapFree, 512);
    EXPECT_EQ(hash->used, 0);
  }
  Hash larger(4096);
  EXPECT_EQ(larger->heapSize, 4096);
}

TEST(SzHash, KeysHashToTheSumOfTheirLittleEndianWords) {
  struct Case {
    const char *key;
    int slot;
  };
  // Eight 0xFF bytes give two 0xFFFFFFFF words whose sum wraps in 32 bits to 0xFFFFFFFE before the
  // modulo; a trailing partial word, like the e of abcde, counts as its bytes padded with zeros.
  const Case cases[] = {
      {"", 0},
      {"a", 97 % 31},
      {"abcd", static_cast<int>(0x64636261u % 31)},
      {"abcde", static_cast<int>((0x64636261u + 0x65u) % 31)},
      {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", static_cast<int>((0xFFFFFFFFu + 0xFFFFFFFFu) % 31)},  // wraps
  };
  for (const Case &c : cases) {
    Hash hash;
    EXPECT_EQ(hash.set(c.key, "v"), c.slot) << c.key;
  }
}

TEST(SzHash, SlotsGrowWhenLessThanAQuarterWouldBeFree) {
  Hash hash;
  // A quarter of 31 is 7 in integer terms: the 24th key leaves 7 slots free and fits, the 25th
  // would leave 6, so the hash grows to 119 slots and all 25 keys stay readable.
  for (int i = 0; i < 24; ++i) ASSERT_GE(hash.set(keyNumber(i), "v"), 0);
  EXPECT_EQ(hash->slots, 31);
  ASSERT_GE(hash.set(keyNumber(24), "v"), 0);
  EXPECT_EQ(hash->slots, 119);
  EXPECT_EQ(hash->used, 25);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(hash.get(keyNumber(i)), "v") << i;
}

TEST(SzHash, HeapGrowsForLargeValuesAndKeepsEveryPair) {
  Hash hash;
  for (int i = 0; i < 20; ++i) ASSERT_GE(hash.set(keyNumber(i), std::string(100 + i, 'a' + i)), 0);
  EXPECT_GT(hash->heapSize, 512);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(hash.get(keyNumber(i)), std::string(100 + i, 'a' + i)) << i;
}

TEST(SzHash, ReplacingByShorterReusesBytesAndByLongerTakesNewOnes) {
  Hash hash;
  int slot = hash.set("name", "longvalue");
  // Values take their length plus terminator: short fits in the 10 bytes of longvalue and reuses
  // them, while the 20 bytes of the longer value come from free heap.
  int heapFree = hash->heapFree;
  EXPECT_EQ(hash.set("name", "short"), slot);
  EXPECT_EQ(hash->heapFree, heapFree);
  EXPECT_EQ(hash.set("name", "a much longer value"), slot);
  EXPECT_EQ(hash->heapFree, heapFree - 20);
  EXPECT_EQ(hash.get("name"), "a much longer value");
  EXPECT_EQ(hash->used, 1);
}

TEST(SzHash, RemovalKeepsLaterKeysOfTheSameChainReachable) {
  Hash hash;
  // 97 and 66 both leave 4 modulo 31.
  int home = hash.set("a", "first");  // "a" (97) and "B" (66) share a home slot
  EXPECT_EQ(hash.set("B", "second"), home + 1);
  // Removal must not end the chain, or B at the next slot could no longer be found.
  EXPECT_STREQ(SzVLIBSzHashRemoveKey(hash.get(), "a"), "first");  // still readable
  EXPECT_EQ(hash->used, 1);
  EXPECT_EQ(hash.get("a"), "<absent>");
  EXPECT_EQ(hash.get("B"), "second");
  EXPECT_EQ(hash.set("B", "third"), home + 1);  // replaced behind the removed slot, not added again
  EXPECT_EQ(hash->used, 1);
  EXPECT_EQ(hash.set("a", "back"), home + 2);  // a removed home slot is passed over
  EXPECT_EQ(hash.get("a"), "back");
  EXPECT_EQ(SzVLIBSzHashRemoveKey(hash.get(), "missing"), nullptr);
}

TEST(SzHash, ClearEmptiesTheHashButKeepsItsBlock) {
  Hash hash;
  // Thirty keys push the hash past 31 slots, so the check below shows that Clear keeps the grown
  // slot count.
  for (int i = 0; i < 30; ++i) hash.set(keyNumber(i), "value");
  int slots = hash->slots;
  VLIBSzHashClear(hash.get());
  EXPECT_EQ(VLIBSzHashEnumKey(hash.get(), nullptr), 0);
  EXPECT_EQ(hash->used, 0);
  EXPECT_EQ(hash->heapFree, hash->heapSize);
  EXPECT_EQ(hash->slots, slots);
  EXPECT_EQ(hash.get(keyNumber(3)), "<absent>");
  hash.set("again", "yes");
  EXPECT_EQ(hash.get("again"), "yes");
}

TEST(SzHash, EnumKeyListsKeysInSlotOrder) {
  Hash hash;
  hash.set("c", "3");  // slot 99 % 31 = 6
  hash.set("a", "1");  // slot 4
  hash.set("b", "2");  // slot 5
  VLIBSZLIST *keys = PslVLIBSzListAlloc(0);
  EXPECT_EQ(VLIBSzHashEnumKey(hash.get(), &keys), 3);
  ASSERT_EQ(keys->count, 3);
  EXPECT_STREQ(SzVLIBSzListGet(keys, 0), "a");
  EXPECT_STREQ(SzVLIBSzListGet(keys, 2), "c");
  VLIBSzListFree(keys);
  EXPECT_EQ(VLIBSzHashEnumKey(nullptr, nullptr), -1);
}

// Files written from a hash list its pairs in slot order, so the slot every
// key lands in after growth, removal and re-adding is part of the format:
// this digest of the slot layout must not change with the implementation.
TEST(SzHash, SlotLayoutAfterGrowthAndRemovalStaysTheSame) {
  Hash hash;
  auto key = [](int i) {
    char text[32];
    snprintf(text, sizeof text, "user%05d@group%d", i, i % 97);
    return std::string(text);
  };
  // 7919 and 3000 share no factor, so i * 7919 % 3000 hits each number below 3000 once, adding all
  // 3000 keys in scrambled order; removing every fifth, re-adding every tenth and adding 40 leaves
  // 3000 - 600 + 300 + 40 = 2740 keys.
  for (int i = 0; i < 3000; ++i) ASSERT_GE(hash.set(key(i * 7919 % 3000), "v"), 0);
  for (int i = 0; i < 3000; i += 5) ASSERT_NE(SzVLIBSzHashRemoveKey(hash.get(), key(i).c_str()), nullptr);
  for (int i = 0; i < 3000; i += 10) ASSERT_GE(hash.set(key(i), "again"), 0);
  for (int i = 0; i < 40; ++i) ASSERT_GE(hash.set("new" + std::to_string(i), ""), 0);
  uint64_t digest = 14695981039346656037ull;  // FNV-1a over slot numbers and keys
  for (int slot = 0; slot < hash->slots; ++slot) {
    const char *stored = VLIBSzHashSlotKey(hash.get(), slot);
    if (stored == nullptr) continue;
    // Each stored key adds slot:key plus a newline to the 64-bit FNV-1a digest, so any moved or
    // missing key changes it.
    for (char c : std::to_string(slot) + ":" + stored + "\n")
      digest = (digest ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  EXPECT_EQ(hash->slots, 7511);
  EXPECT_EQ(hash->used, 2740);
  EXPECT_EQ(digest, 10833790329447489751ull);
}

TEST(SzHash, OwnTextsCanBeStoredWhileTheBlockIsRebuilt) {
  Hash hash;
  hash.set("seed", std::string(300, 's'));
  for (int i = 0; i < 40; ++i) {
    // The value passed points into the hash's own heap, which this set may rebuild, so the set
    // must read it before the old block goes.
    ASSERT_GE(VLIBSzHashSetValue(hash.address(), keyNumber(i).c_str(), SzVLIBSzHashGetValue(hash.get(), "seed")), 0);
  }
  for (int i = 0; i < 40; ++i) EXPECT_EQ(hash.get(keyNumber(i)), std::string(300, 's'));
  const char *value = SzVLIBSzHashGetValue(hash.get(), "seed");
  // value + 100 skips 100 of the 300 bytes, leaving 200 that overlap the stored value.
  ASSERT_GE(VLIBSzHashSetValue(hash.address(), "seed", value + 100), 0);  // overlapping, shorter
  EXPECT_EQ(hash.get("seed"), std::string(200, 's'));
}

TEST(SzHash, NullArgumentsAreRefusedWithoutChanges) {
  Hash hash;
  EXPECT_EQ(VLIBSzHashSetValue(nullptr, "k", "v"), -1);
  EXPECT_EQ(VLIBSzHashSetValue(hash.address(), nullptr, "v"), -1);
  EXPECT_EQ(VLIBSzHashSetValue(hash.address(), "k", nullptr), -1);
  EXPECT_EQ(SzVLIBSzHashGetValue(nullptr, "k"), nullptr);
  EXPECT_EQ(SzVLIBSzHashGetValue(hash.get(), nullptr), nullptr);
  EXPECT_EQ(hash->used, 0);
}

TEST(SzHash, FormatCheckNeedsKeyEqualsValueAndNewline) {
  struct Case {
    const char *format;
    int expected;
  };
  // A null format is accepted; otherwise %s, = and %s must come in that order and the format must
  // end with a newline, with other text allowed around them.
  const Case cases[] = {
      {nullptr, 1},   {"%s=%s\n", 1}, {"%s=\"%s\"\n", 1}, {"  %s = %s ;\n", 1},
      {"%s %s\n", 0}, {"%s=%s", 0},   {"=%s%s\n", 0},     {"%s=\n%s", 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(VLIBIKeyValueFormatCheck(c.format), c.expected) << (c.format ? c.format : "NULL");
}

// open_memstream fills text and size only once the stream is flushed or closed, so fclose must
// come before they are read; the buffer is then the caller's to free.
std::string written(const char *section, const VLIBSZHASH *hash, const char *format, int expectedResult) {
  char *text = nullptr;
  size_t size = 0;
  FILE *stream = open_memstream(&text, &size);
  EXPECT_EQ(VLIBFileHash2File(stream, section, hash, format), expectedResult);
  fclose(stream);
  std::string result(text, size);
  free(text);
  return result;
}

TEST(SzHash, WritesSectionAndPairsInSlotOrder) {
  Hash hash;
  hash.set("b", "2");
  hash.set("a", "1");
  // Pairs come out in slot order, a at 4 before b at 5, not in the order they were set.
  EXPECT_EQ(written(nullptr, hash.get(), nullptr, 0), "a=1\nb=2\n");
  EXPECT_EQ(written("global", hash.get(), "%s=\"%s\"\n", 0), "[global]\na=\"1\"\nb=\"2\"\n");
  EXPECT_EQ(written("only", nullptr, nullptr, 0), "[only]\n");
  // A refused format writes nothing, not even the section header.
  EXPECT_EQ(written("x", hash.get(), "%s %s\n", -1), "");
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  EXPECT_EQ(written("x", hash.get(), "%s=%s%n\n", -1), "");  // would write through a missing argument
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  EXPECT_EQ(written("x", hash.get(), "%s=%s 100%%\n", 0), "[x]\na=1 100%\nb=2 100%\n");

  char buffer[8];
  FILE *readOnly = fmemopen(buffer, sizeof buffer, "r");
  EXPECT_EQ(VLIBFileHash2File(readOnly, "s", hash.get(), nullptr), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_WRITE);
  fclose(readOnly);
}

}  // namespace
