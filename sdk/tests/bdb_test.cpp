// The record store over Berkeley DB: cursor and duplicate rules, growable
// buffers, meta keys, error codes and the list image, on scratch stores.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "velt/bdb.h"
#include "vlib/error.h"
#include "vlib/szlist.h"

namespace {

// Each test gets its own mkdtemp folder; handles opened through Open are closed in TearDown before
// the folder is removed, and the clock is reset for tests that set it.
class ScratchStore : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/bdb_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    for (VELTBDB *handle : open_) VELTBDbClose(handle);
    std::filesystem::remove_all(folder_);
    VELTClockSet(0);
  }
  // The handle is recorded in open_ for TearDown, so a test that closes it itself must take it out
  // of open_ first.
  VELTBDB *Open(const std::string &name, int duplicates = 0) {
    VELTBDB *handle = VELTBDbOpen((folder_ + "/" + name).c_str(), O_RDWR | O_CREAT, duplicates);
    if (handle != nullptr) open_.push_back(handle);
    return handle;
  }
  // Keys and values are stored with their NUL, so sizes are length + 1; six-character ids are
  // therefore deleted with size 7.
  void Put(VELTBDB *handle, const std::string &key, const std::string &value) {
    ASSERT_EQ(VELTBDbSet(handle, key.c_str(), static_cast<int>(key.size()) + 1, value.c_str(),
                         static_cast<int>(value.size()) + 1),
              0);
  }
  // Every record a walk from start yields, as "key=value".
  std::vector<std::string> Walk(VELTBDB *handle, int start, int skipMeta) {
    std::vector<std::string> seen;
    EXPECT_EQ(VELTBDbCursorSetType(handle, start), 0);
    void *key = nullptr, *value = nullptr;
    int keySize = 0, valueSize = 0;
    // The same buffers are handed back each round for the store to grow.
    while (VELTBDbCursorGet(handle, skipMeta, &key, &keySize, &value, &valueSize) == 0) {
      // strnlen bounds each text by its size because meta values are binary and may have no NUL;
      // such a value prints up to its first zero byte.
      seen.push_back(std::string(static_cast<char *>(key), strnlen(static_cast<char *>(key), keySize)) + "=" +
                     std::string(static_cast<char *>(value), strnlen(static_cast<char *>(value), valueSize)));
      // FIRST and LAST only position the cursor; after the first record the walk switches to NEXT
      // or PREV, unless the store already changed the type.
      if (start == VELT_BDB_FIRST || start == VELT_BDB_LAST) {
        int next = start == VELT_BDB_FIRST ? VELT_BDB_NEXT : VELT_BDB_PREV;
        if (handle->cursorType == start) VELTBDbCursorSetType(handle, next);
      }
    }
    // A walk must end with end-of-records, not with some other failure.
    EXPECT_EQ(VLIBErrGet(), VLIB_ERR_END_OF_RECORDS);
    free(key);
    free(value);
    return seen;
  }
  std::string folder_;
  std::vector<VELTBDB *> open_;
};

using Records = std::vector<std::string>;

TEST_F(ScratchStore, FilesUseTheFixedPageSizeAndTheGivenMode) {
  // The fourth argument is the file mode, checked below against the file on disk.
  VELTBDB *handle = VELTBDbOpen((folder_ + "/secret").c_str(), O_RDWR | O_CREAT, 0, 0600);
  ASSERT_NE(handle, nullptr);
  Put(handle, "A", "1");
  ASSERT_EQ(VELTBDbClose(handle), 0);
  struct stat status {};
  ASSERT_EQ(stat((folder_ + "/secret").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  // A meta page and a root page of 4096 bytes each.
  EXPECT_EQ(status.st_size, 2 * VELT_BDB_PAGE_SIZE);
}

TEST_F(ScratchStore, OpenFailuresMapErrno) {
  struct Case {
    std::string path;
    int flags;
    VLIBERRCODE code;
  };
  std::string notAStore = folder_ + "/plain";
  int fd = open(notAStore.c_str(), O_CREAT | O_WRONLY, 0644);
  // 36 bytes of text give a file that exists but is not a store.
  ASSERT_GE(write(fd, "not a b-tree file at all, just text\n", 36), 0);
  close(fd);
  // A missing file without O_CREAT and a missing folder even with it both map to file-not-found;
  // the text file maps to invalid argument and an empty path to bad parameter.
  for (const Case &c : {Case{folder_ + "/missing", O_RDWR, VLIB_ERR_FILE_NOT_FOUND},
                        Case{folder_ + "/no/such/folder", O_RDWR | O_CREAT, VLIB_ERR_FILE_NOT_FOUND},
                        Case{notAStore, O_RDWR, VLIB_ERR_INVALID_ARGUMENT}, Case{"", O_RDWR, VLIB_ERR_BAD_PARAMETER}}) {
    EXPECT_EQ(VELTBDbOpen(c.path.c_str(), c.flags, 0), nullptr) << c.path;
    EXPECT_EQ(VLIBErrGet(), c.code) << c.path;
  }
}

TEST_F(ScratchStore, MetaKeysStaySingleAndIdKeysDuplicate) {
  VELTBDB *ids = Open("uid", 1);
  ASSERT_NE(ids, nullptr);
  // Setting the sync time twice leaves one meta record holding the later value, as the walk below
  // shows.
  ASSERT_EQ(VELTBDbConfSyncTimeSet(ids, 100), 0);
  ASSERT_EQ(VELTBDbConfSyncTimeSet(ids, 200), 0);
  Put(ids, "001026", "ALICE");
  Put(ids, "001026", "BOB");
  Put(ids, "001024", "ADMIN");
  // "#" sorts before the digits, so the meta key comes first; the two records of "001026" keep the
  // order they were added.
  EXPECT_EQ(Walk(ids, VELT_BDB_FIRST, 0),
            (Records{"#VELT@SYNC@TIME=\xC8", "001024=ADMIN", "001026=ALICE", "001026=BOB"}));
  // One delete removes every record of the key.
  ASSERT_EQ(VELTBDbDelete(ids, "001026", 7), 0);
  EXPECT_EQ(Walk(ids, VELT_BDB_FIRST, 1), Records{"001024=ADMIN"});
  // A second delete finds nothing and reports not-found.
  EXPECT_EQ(VELTBDbDelete(ids, "001026", 7), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_NOT_FOUND);

  VELTBDB *names = Open("name", 0);
  Put(names, "ALICE", "first");
  Put(names, "ALICE", "second");
  // Without duplicates a second put replaces the value.
  EXPECT_EQ(Walk(names, VELT_BDB_FIRST, 0), Records{"ALICE=second"});
}

TEST_F(ScratchStore, DeleteDuplicateRemovesOnlyTheMatchingRecord) {
  VELTBDB *ids = Open("uid", 1);
  Put(ids, "001025", "GUEST");
  Put(ids, "001026", "ALICE");
  Put(ids, "001026", "BOB");
  Put(ids, "001026", "CAROL");
  Put(ids, "001027", "DAVE");
  // Both key and value must match, each with its NUL, so "BOB" is given size 4.
  ASSERT_EQ(VELTBDbDeleteDuplicate(ids, "001026", 7, "BOB", 4), 0);
  EXPECT_EQ(Walk(ids, VELT_BDB_FIRST, 1), (Records{"001025=GUEST", "001026=ALICE", "001026=CAROL", "001027=DAVE"}));
  ASSERT_EQ(VELTBDbDeleteDuplicate(ids, "001026", 7, "CAROL", 6), 0);
  ASSERT_EQ(VELTBDbDeleteDuplicate(ids, "001026", 7, "ALICE", 6), 0);
  EXPECT_EQ(Walk(ids, VELT_BDB_FIRST, 1), (Records{"001025=GUEST", "001027=DAVE"}));
  // A name of another uid, or a uid without records, is not touched.
  EXPECT_EQ(VELTBDbDeleteDuplicate(ids, "001026", 7, "DAVE", 5), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_NOT_FOUND);
  EXPECT_EQ(VELTBDbDeleteDuplicate(ids, "001025", 7, "DAVE", 5), -1);
  EXPECT_EQ(Walk(ids, VELT_BDB_FIRST, 1), (Records{"001025=GUEST", "001027=DAVE"}));
}

TEST_F(ScratchStore, CursorWalksInEveryDirection) {
  VELTBDB *ids = Open("uid", 1);
  ASSERT_EQ(VELTBDbConfSyncTimeSet(ids, 1), 0);
  ASSERT_EQ(VELTBDbDeprecatedSet(ids, 0), 0);
  Put(ids, "-00001", "DOMAIN");
  Put(ids, "000000", "ROOT");
  Put(ids, "001024", "ADMIN");
  struct Case {
    int start;
    int skipMeta;
    Records expected;
  };
  // "-" sorts before "0", so "-00001" comes first; with skipMeta 0 the two "#" keys lead.
  const Case cases[] = {
      {VELT_BDB_FIRST, 1, {"-00001=DOMAIN", "000000=ROOT", "001024=ADMIN"}},
      {VELT_BDB_LAST, 1, {"001024=ADMIN", "000000=ROOT", "-00001=DOMAIN"}},
      {VELT_BDB_FIRST,
       0,
       {"#VELT@DEPRECATED=", "#VELT@SYNC@TIME=\x01", "-00001=DOMAIN", "000000=ROOT", "001024=ADMIN"}},
  };
  for (const Case &c : cases) EXPECT_EQ(Walk(ids, c.start, c.skipMeta), c.expected) << c.start;
  // A fresh handle's NEXT starts at the first record, PREV at the last (the
  // first handle writes its pages out when it closes).
  open_.clear();
  // Closing writes the pages out, so the handles opened next see all records.
  ASSERT_EQ(VELTBDbClose(ids), 0);
  VELTBDB *again = VELTBDbOpen((folder_ + "/uid").c_str(), O_RDWR, 1);
  ASSERT_NE(again, nullptr);
  open_.push_back(again);
  ASSERT_EQ(Walk(again, VELT_BDB_NEXT, 1), (Records{"-00001=DOMAIN", "000000=ROOT", "001024=ADMIN"}));
  VELTBDB *third = VELTBDbOpen((folder_ + "/uid").c_str(), O_RDWR, 1);
  open_.push_back(third);
  ASSERT_EQ(Walk(third, VELT_BDB_PREV, 1), (Records{"001024=ADMIN", "000000=ROOT", "-00001=DOMAIN"}));
}

TEST_F(ScratchStore, CursorSearchFindsTheNextKeyAndSkipsMetaForward) {
  VELTBDB *ids = Open("uid", 1);
  ASSERT_EQ(VELTBDbConfSyncTimeSet(ids, 1), 0);
  Put(ids, "001024", "ADMIN");
  Put(ids, "001030", "ZOE");
  ASSERT_EQ(VELTBDbCursorSetType(ids, VELT_BDB_CURSOR), 0);
  struct Case {
    std::string search;
    std::string key;
  };
  // In CURSOR mode the key buffer holds the search key and the get yields the first key at or
  // after it; searching "#" skips the meta key and lands on "001024".
  for (const Case &c : {Case{"001025", "001030"}, Case{"001024", "001024"}, Case{"#", "001024"}}) {
    ASSERT_EQ(VELTBDbCursorSetType(ids, VELT_BDB_CURSOR), 0);
    // Heap copy because the get may replace the key buffer; it is freed after each round.
    void *key = strdup(c.search.c_str()), *value = nullptr;
    int keySize = static_cast<int>(c.search.size()) + 1, valueSize = 0;
    ASSERT_EQ(VELTBDbCursorGet(ids, 1, &key, &keySize, &value, &valueSize), 0) << c.search;
    EXPECT_STREQ(static_cast<char *>(key), c.key.c_str()) << c.search;
    free(key);
    free(value);
  }
  // Past the last key there is nothing.
  ASSERT_EQ(VELTBDbCursorSetType(ids, VELT_BDB_CURSOR), 0);
  void *key = strdup("999999"), *value = nullptr;
  int keySize = 7, valueSize = 0;
  EXPECT_EQ(VELTBDbCursorGet(ids, 1, &key, &keySize, &value, &valueSize), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_END_OF_RECORDS);
  free(key);
  free(value);
}

TEST_F(ScratchStore, StoreOfMetaKeysOnlyEndsAtOnce) {
  VELTBDB *ids = Open("uid", 1);
  ASSERT_EQ(VELTBDbConfSyncTimeSet(ids, 1), 0);
  for (int start : {VELT_BDB_FIRST, VELT_BDB_LAST}) EXPECT_EQ(Walk(ids, start, 1), Records{});
  // Types outside the known range, such as 6 and 0, are refused with bad parameter.
  EXPECT_EQ(VELTBDbCursorSetType(ids, 6), -1);
  EXPECT_EQ(VELTBDbCursorSetType(ids, 0), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
}

TEST_F(ScratchStore, GrowableBuffersOnlyGrowAndReportTheCopiedLength) {
  VELTBDB *names = Open("name");
  std::string longValue(3000, 'x');
  Put(names, "LONG", longValue);
  ASSERT_EQ(VELTBDbConfSyncTimeSet(names, 7), 0);
  void *buffer = nullptr;
  int size = 0;
  ASSERT_EQ(VELTBDbGet(names, "LONG", 5, &buffer, &size), 0);
  // 3000 characters plus the NUL.
  EXPECT_EQ(size, 3001);
  ASSERT_EQ(VELTBDbGet(names, VELT_BDB_KEY_SYNC_TIME, VELT_BDB_KEY_SYNC_TIME_LENGTH, &buffer, &size), 0);
  EXPECT_EQ(size, 4);  // the block stays large, the size is what was copied
  ASSERT_EQ(VELTBDbGet(names, "LONG", 5, &buffer, &size), 0);
  EXPECT_EQ(std::string(static_cast<char *>(buffer)), longValue);
  VELTBDbFree(buffer);
  EXPECT_EQ(VELTBDbGet(names, "NONE", 5, &buffer, &size), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_NOT_FOUND);
}

// A new block of 16 is zero-filled; a smaller request keeps 16, a larger one grows it.
TEST(CheckAndRealloc, AllocatesGrowsAndRefusesBadPairs) {
  void *buffer = nullptr;
  int allocated = 0;
  ASSERT_EQ(VELTCheckAndRealloc(&buffer, &allocated, 16), 0);
  EXPECT_EQ(allocated, 16);
  EXPECT_EQ(static_cast<char *>(buffer)[15], 0);
  ASSERT_EQ(VELTCheckAndRealloc(&buffer, &allocated, 8), 0);
  EXPECT_EQ(allocated, 16);
  ASSERT_EQ(VELTCheckAndRealloc(&buffer, &allocated, 4096), 0);
  EXPECT_EQ(allocated, 4096);
  memset(buffer, 1, 4096);  // the whole block is usable (ASan checks)
  int zero = 0;
  // A need of 0, a recorded size of 0 with a live block and a null size pointer are all refused.
  for (auto [pointer, size, needed] : {std::tuple{&buffer, &allocated, 0}, std::tuple{&buffer, &zero, 10},
                                       std::tuple{&buffer, static_cast<int *>(nullptr), 10}}) {
    EXPECT_EQ(VELTCheckAndRealloc(pointer, size, needed), -1);
    EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  }
  free(buffer);
}

TEST_F(ScratchStore, CloseReportsAFailedClose) {
  // Opened without Open, so TearDown does not close it again.
  VELTBDB *names = VELTBDbOpen((folder_ + "/name").c_str(), O_RDWR | O_CREAT, 0);
  ASSERT_NE(names, nullptr);
  Put(names, "A", "1");
  // With its descriptor gone the close cannot write the pages out.
  close(names->db->fd(names->db));
  EXPECT_EQ(VELTBDbClose(names), -1);
  EXPECT_EQ(VELTBDbClose(nullptr), -1);
}

TEST_F(ScratchStore, DomainExpiryCountsFromTheLastLoad) {
  VELTBDB *names = Open("name");
  // A store with no stored expiry time needs rebuilding.
  EXPECT_EQ(VELTBDbDomainIsNeedToRebuild(names), 1);
  VELTClockSet(1000000);
  ASSERT_EQ(VELTBDbDomainExpireTimeSet(names), 0);
  struct Case {
    long long now;
    int expected;
  };
  // The load at 1000000 stays valid up to 300 seconds later; 301 seconds later, or a clock before
  // the load, means rebuild.
  for (const Case &c : {Case{1000000, 0}, Case{1000300, 0}, Case{1000301, 1}, Case{999999, 1}}) {
    VELTClockSet(c.now);
    EXPECT_EQ(VELTBDbDomainIsNeedToRebuild(names), c.expected) << c.now;
  }
  void *stored = nullptr;
  ASSERT_EQ(VELTBDbDomainExpireTimeGet(names, &stored), 0);
  EXPECT_EQ(*static_cast<int *>(stored), 1000000);
  free(stored);
  // A null handle answers 0, no rebuild.
  EXPECT_EQ(VELTBDbDomainIsNeedToRebuild(nullptr), 0);
}

TEST_F(ScratchStore, SyncTimeAndDeprecatedMark) {
  VELTBDB *names = Open("name");
  // Before any meta key is stored both questions answer -1.
  EXPECT_EQ(VELTBDbIsNeedToRebuild(names, 5), -1);
  EXPECT_EQ(VELTBDbDeprecatedGet(names), -1);
  ASSERT_EQ(VELTBDbConfSyncTimeSet(names, 5), 0);
  ASSERT_EQ(VELTBDbDeprecatedSet(names, 1), 0);
  // A sync time of 5 needs no rebuild against 5 but does against 6.
  EXPECT_EQ(VELTBDbIsNeedToRebuild(names, 5), 0);
  EXPECT_EQ(VELTBDbIsNeedToRebuild(names, 6), 1);
  EXPECT_EQ(VELTBDbDeprecatedGet(names), 1);
  // The deprecated key's NUL belongs to it; the sync key has none.
  void *key = nullptr, *value = nullptr;
  int keySize = 0, valueSize = 0;
  ASSERT_EQ(VELTBDbCursorSetType(names, VELT_BDB_FIRST), 0);
  ASSERT_EQ(VELTBDbCursorGet(names, 0, &key, &keySize, &value, &valueSize), 0);
  // "#VELT@DEPRECATED" is 16 characters plus its NUL; the value is 4 bytes.
  EXPECT_EQ(keySize, 17);
  EXPECT_EQ(valueSize, 4);
  ASSERT_EQ(VELTBDbCursorSetType(names, VELT_BDB_NEXT), 0);
  ASSERT_EQ(VELTBDbCursorGet(names, 0, &key, &keySize, &value, &valueSize), 0);
  // The sync key is compared with exactly keySize bytes, confirming it carries no NUL.
  EXPECT_EQ(std::string(static_cast<char *>(key), keySize), "#VELT@SYNC@TIME");
  free(key);
  free(value);
}

// The image of a list with two texts and one gap entry, byte for byte.
TEST(ListImage, GoldenBytesOfASmallList) {
  VLIBSZLIST *list = PslVLIBSzListAlloc(512);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(VLIBSzListPush(&list, "ab"), 0);
  // Inserting at index 2 in a one-entry list leaves entry 1 as a gap and returns 2.
  ASSERT_EQ(VLIBSzListInsert(&list, 2, "xyz"), 2);  // entry 1 becomes a gap
  void *image = VELTListDBPack(list, list->size);
  ASSERT_NE(image, nullptr);
  const auto *bytes = static_cast<const unsigned char *>(image);
  std::vector<unsigned char> header(bytes, bytes + 36);
  // size 512, count 3, freeBytes 469, sortMode 0, strLow 505, marker 511,
  // then the offsets 509 ("ab"), 511 (the gap) and 505 ("xyz").
  std::vector<unsigned char> expected = {0, 2, 0,   0, 3, 0, 0,   0, 213, 1, 0,   0, 0, 0, 0,   0, 249, 1,
                                         0, 0, 255, 1, 0, 0, 253, 1, 0,   0, 255, 1, 0, 0, 249, 1, 0,   0};
  EXPECT_EQ(header, expected);
  // Texts fill downward from the end: "xyz" at 505, then "ab" at 509.
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes + 505), 7), std::string("xyz\0ab\0", 7));
  VLIBSZLIST *back = VELTListDBUnpack(image, 512);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(SzVLIBSzListGet(back, 0), "ab");
  EXPECT_STREQ(SzVLIBSzListGet(back, 1), "");
  EXPECT_STREQ(SzVLIBSzListGet(back, 2), "xyz");
  // The unpacked list is still pushable, so it can grow past what the image held.
  ASSERT_GE(VLIBSzListPush(&back, "grows after unpacking"), 0);
  EXPECT_STREQ(SzVLIBSzListGet(back, 3), "grows after unpacking");
  VLIBSzListFree(back);
  free(image);
  VLIBSzListFree(list);
}

TEST(ListImage, EmptyListOf512Bytes) {
  VLIBSZLIST *list = PslVLIBSzListAlloc(512);
  void *image = VELTListDBPack(list, list->size);
  const auto *words = static_cast<const uint32_t *>(image);
  // An empty list keeps size 512, count 0, strLow at 512 since no text is stored, and the marker
  // at 511.
  EXPECT_EQ(words[0], 512u);
  EXPECT_EQ(words[1], 0u);
  EXPECT_EQ(words[4], 512u);
  EXPECT_EQ(words[5], 511u);
  free(image);
  VLIBSzListFree(list);
}

TEST(ListImage, DamagedImagesAreRefused) {
  VLIBSZLIST *list = PslVLIBSzListAlloc(512);
  VLIBSzListPush(&list, "ab");
  struct Case {
    const char *name;
    int word;  // index of the 32-bit word to change, -1 for the last byte
    uint32_t value;
  };
  const Case cases[] = {
      {"SizeDiffersFromTheRecord", 0, 513}, {"CountPastTheBlock", 1, 1000},    {"NegativeCount", 1, 0xFFFFFFFF},
      {"StrLowPastTheBlock", 4, 513},       {"StrLowInsideTheEntries", 4, 20}, {"MarkerNotTheLastByte", 5, 10},
      {"EntryPastTheBlock", 6, 512},        {"EntryBelowTheStrings", 6, 30},   {"LastByteNotNul", -1, 'x'},
      {"FreeBytesBeyondTheGap", 2, 1000},   {"FreeBytesShortOfTheGap", 2, 100}};
  for (const Case &c : cases) {
    // Each case starts from a fresh copy of the list's own 512 bytes, then damages one word or the
    // last byte.
    std::vector<unsigned char> image(reinterpret_cast<unsigned char *>(list),
                                     reinterpret_cast<unsigned char *>(list) + 512);
    if (c.word < 0) {
      image[511] = static_cast<unsigned char>(c.value);
    } else {
      memcpy(image.data() + 4 * c.word, &c.value, 4);
    }
    EXPECT_EQ(VELTListDBUnpack(image.data(), 512), nullptr) << c.name;
    // Each kind of damage must be refused with a parse error.
    EXPECT_EQ(VLIBErrGet(), VLIB_ERR_PARSE) << c.name;
  }
  VLIBSzListFree(list);
}

TEST_F(ScratchStore, ListKeyFoldsAsciiOnly) {
  VELTBDB *shares = Open("share");
  VLIBSZLIST *list = PslVLIBSzListAlloc(512);
  VLIBSzListPush(&list, "path=/volume1");
  ASSERT_EQ(VELTListDBSet(shares, "Global", list), 0);
  // Storing the same key again replaces the image rather than adding a record.
  ASSERT_EQ(VELTListDBSet(shares, "Global", list), 0);  // replaces, no duplicate
  ASSERT_EQ(VELTListDBSet(shares, "\xC3\x84Ö", list), 0);
  void *image = nullptr;
  int size = 0;
  // "Global" is stored as "#global": a "#" prefix and ASCII letters folded to lower case.
  ASSERT_EQ(VELTBDbGet(shares, "#global", 8, &image, &size), 0);
  EXPECT_EQ(size, 512);
  // The key without ASCII letters is found with only the "#" prefix added.
  ASSERT_EQ(VELTBDbGet(shares, "#\xC3\x84Ö", static_cast<int>(strlen("#\xC3\x84Ö")) + 1, &image, &size), 0);
  // List keys start with "#", so a walk that skips meta keys finds no records.
  EXPECT_EQ(Walk(shares, VELT_BDB_FIRST, 1), Records{});
  free(image);
  VLIBSzListFree(list);
}

}  // namespace
