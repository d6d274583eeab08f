/*
 * Tests fix the layout and rules of VLIBSZLIST, a list of strings packed into one block of which
 * 24 bytes are not free for texts: each entry costs its text and terminator plus a 4-byte index,
 * and an index past the end leaves gap entries costing only their index. Lists are unsorted,
 * byte-sorted or caselessly sorted; sorted lists choose their own insert position, and each finder
 * accepts only its own sort mode or an unsorted list. Growth doubles the block and repacks it,
 * dropping bytes left by removals. The List wrapper owns the block and hands out its address since
 * growth can replace it.
 */
#include "vlib/szlist.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "szlist_texts.h"
#include "vlib/error.h"

namespace {

// Lets unique_ptr hold lists made directly by PslVLIBSzListAlloc or PslVLIBSzListOr.
struct ListDeleter {
  void operator()(VLIBSZLIST *list) const { VLIBSzListFree(list); }
};

// A list owned by the test; pass address() to the functions that may grow it.
class List {
 public:
  // Texts are pushed while the list is unsorted and then sorted once into mode, because
  // VLIBSzListSort does not reorder a list that is already sorted.
  explicit List(int mode = VLIB_SZLIST_UNSORTED, const Texts &texts = {}) : list_(PslVLIBSzListAlloc(0)) {
    for (const std::string &text : texts) VLIBSzListPush(&list_, text.c_str());
    VLIBSzListSort(list_, mode);
  }
  ~List() { VLIBSzListFree(list_); }
  List(const List &) = delete;
  List &operator=(const List &) = delete;
  VLIBSZLIST **address() { return &list_; }
  VLIBSZLIST *operator->() { return list_; }
  VLIBSZLIST *get() { return list_; }
  Texts texts() const { return textsOf(list_); }

 private:
  VLIBSZLIST *list_;
};

TEST(SzList, NewListHasTheMinimumBlock) {
  // Requests below 512, negative ones included, get the 512-byte minimum, with 488 bytes free;
  // larger requests are kept as given, as 2000 shows.
  for (int asked : {-5, 0, 100, 512}) {
    std::unique_ptr<VLIBSZLIST, ListDeleter> list(PslVLIBSzListAlloc(asked));
    EXPECT_EQ(list->size, 512);
    EXPECT_EQ(list->freeBytes, 488);
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(list->sortMode, VLIB_SZLIST_UNSORTED);
  }
  std::unique_ptr<VLIBSZLIST, ListDeleter> larger(PslVLIBSzListAlloc(2000));
  EXPECT_EQ(larger->size, 2000);
}

TEST(SzList, UnsortedInsertPlacesAtTheIndexAndFillsGaps) {
  List list;
  // Index 3 in an empty list first fills indexes 0 to 2 with empty gaps: d costs 2 bytes plus its
  // 4-byte index and each gap only its index, 18 in all.
  EXPECT_EQ(VLIBSzListInsert(list.address(), 3, "d"), 3);
  EXPECT_EQ(list.texts(), (Texts{"", "", "", "d"}));
  EXPECT_EQ(list->freeBytes, 488 - (2 + 4 + 3 * 4));
  EXPECT_EQ(VLIBSzListInsert(list.address(), 1, "b"), 1);
  EXPECT_EQ(VLIBSzListPushFront(list.address(), "a"), 0);
  // The inserts at 1 and at the front each shift later entries up, so the push lands at 6.
  EXPECT_EQ(VLIBSzListPush(list.address(), "e"), 6);
  EXPECT_EQ(list.texts(), (Texts{"a", "", "b", "", "", "d", "e"}));
}

TEST(SzList, SortedInsertIgnoresTheIndex) {
  struct Case {
    int mode;
    Texts inserted;
    Texts expected;
  };
  const Case cases[] = {
      {VLIB_SZLIST_SORT_BYTES, {"b", "a", "c", "b"}, {"a", "b", "b", "c"}},
      {VLIB_SZLIST_SORT_BYTES, {"b", "B", "a"}, {"B", "a", "b"}},
      {VLIB_SZLIST_SORT_CASE, {"b", "C", "a", "B"}, {"a", "B", "b", "C"}},  // equal texts sit together
      {VLIB_SZLIST_SORT_CASE, {"\xC3\xA9", "f", "E", "d"}, {"d", "E", "\xC3\xA9", "f"}},
  };
  for (const Case &c : cases) {
    List list(c.mode);
    int index = 7;
    // The index counts down from 7 and so disagrees with the sorted order; sorted lists place each
    // text by comparison alone and keep duplicates such as the two b entries.
    for (const std::string &text : c.inserted) VLIBSzListInsert(list.address(), index--, text.c_str());
    EXPECT_EQ(list.texts(), c.expected);
  }
}

TEST(SzList, FindersMatchTheirSortMode) {
  const Texts names = {"Carol", "alice", "Bob", "\xC3\xA9mile"};
  List unsorted(VLIB_SZLIST_UNSORTED, names);
  List bytes(VLIB_SZLIST_SORT_BYTES, names);
  List caseless(VLIB_SZLIST_SORT_CASE, names);
  EXPECT_EQ(bytes.texts(), (Texts{"Bob", "Carol", "alice", "\xC3\xA9mile"}));
  EXPECT_EQ(caseless.texts(), (Texts{"alice", "Bob", "Carol", "\xC3\xA9mile"}));

  EXPECT_EQ(VLIBSzListFind(unsorted.get(), "Bob"), 2);
  EXPECT_EQ(VLIBSzListFind(unsorted.get(), "bob"), -1);
  EXPECT_EQ(VLIBSzListFind(bytes.get(), "alice"), 2);
  EXPECT_EQ(VLIBSzListFind(bytes.get(), "Alice"), -1);
  EXPECT_EQ(VLIBSzListCaseFind(unsorted.get(), "BOB"), 2);
  EXPECT_EQ(VLIBSzListCaseFind(caseless.get(), "CAROL"), 2);
  EXPECT_EQ(VLIBSzListCaseFind(caseless.get(), "\xC3\x89MILE"), 3);
  EXPECT_EQ(VLIBSzListCaseFind(caseless.get(), "dave"), -1);

  // A finder used on a list sorted in the other mode is refused with BAD_PARAMETER.
  EXPECT_EQ(VLIBSzListFind(caseless.get(), "Bob"), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  EXPECT_EQ(VLIBSzListCaseFind(bytes.get(), "Bob"), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
}

TEST(SzList, CaseSortKeepsNamesWithIgnorablesApartAndInvalidTextLast) {
  List list(VLIB_SZLIST_SORT_CASE, {"\xFF"
                                    "b",
                                    "admin", "ad\xE2\x80\x8Bmin",
                                    "\xFF"
                                    "a",
                                    "Zed"});
  // Texts starting with the byte 0xFF are expected last and in byte order among themselves, so the
  // entry inserted below lands at 3, ahead of the two already there.
  Texts texts = list.texts();
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(Texts(texts.end() - 2, texts.end()), (Texts{"\xFF"
                                                        "a",
                                                        "\xFF"
                                                        "b"}));
  EXPECT_EQ(VLIBSzListCaseFind(list.get(), "ADMIN"), VLIBSzListCaseFind(list.get(), "admin"));
  EXPECT_NE(VLIBSzListCaseFind(list.get(), "ad\xE2\x80\x8Bmin"), VLIBSzListCaseFind(list.get(), "admin"));
  EXPECT_EQ(VLIBSzListCaseFind(list.get(),
                               "\xFF"
                               "b"),
            4);
  EXPECT_EQ(VLIBSzListInsert(list.address(), 0,
                             "\xFF"
                             "0"),
            3);
}

TEST(SzList, SortDropsGapsAndOnlySortsAnUnsortedList) {
  List list;
  // Insert at 2 leaves gaps at 0 and 1; sorting drops them, so only the two 6-byte entries stay
  // charged.
  VLIBSzListInsert(list.address(), 2, "b");
  VLIBSzListPush(list.address(), "a");
  VLIBSzListSort(list.get(), VLIB_SZLIST_SORT_BYTES);
  EXPECT_EQ(list.texts(), (Texts{"a", "b"}));
  EXPECT_EQ(list->freeBytes, 488 - 2 * (2 + 4));

  List caseless(VLIB_SZLIST_SORT_CASE, {"b", "B", "a"});
  Texts before = caseless.texts();
  // Asking a sorted list for the other sort mode only relabels it: the caseless order stays while
  // sortMode becomes bytes.
  VLIBSzListSort(caseless.get(), VLIB_SZLIST_SORT_BYTES);
  EXPECT_EQ(caseless->sortMode, VLIB_SZLIST_SORT_BYTES);
  EXPECT_EQ(caseless.texts(), before);

  VLIBSzListSort(caseless.get(), VLIB_SZLIST_UNSORTED);  // accepts appends in plain order again
  VLIBSzListPush(caseless.address(), "0");
  EXPECT_EQ(caseless.texts().back(), "0");
}

TEST(SzList, GrowthDoublesTheBlockAndKeepsEveryText) {
  List list;
  Texts expected;
  // The loop pushes until the first text that does not fit doubles the block to 1024; free space
  // is then the new size less 24 and each text's length, terminator and index.
  for (int i = 0; list->size == 512; ++i) {
    expected.push_back("entry-" + std::to_string(i));
    VLIBSzListPush(list.address(), expected.back().c_str());
  }
  EXPECT_EQ(list->size, 1024);
  EXPECT_EQ(list.texts(), expected);
  int used = 0;
  for (const std::string &text : expected) used += text.size() + 1 + 4;
  EXPECT_EQ(list->freeBytes, 1024 - 24 - used);
}

TEST(SzList, RemovedTextStaysReadableAndGrowthRepacks) {
  List list(VLIB_SZLIST_UNSORTED, {"a", "bb", "ccc", "dd"});
  EXPECT_STREQ(SzVLIBSzListRemoveFirst(list.get()), "a");
  EXPECT_STREQ(SzVLIBSzListRemoveLast(list.get()), "dd");
  const char *removed = SzVLIBSzListRemove(list.get(), 0);
  EXPECT_STREQ(removed, "bb");
  EXPECT_EQ(list.texts(), (Texts{"ccc"}));
  // The 12 text bytes of all four entries stay charged, which keeps the removed pointers readable,
  // while only the index of ccc remains.
  EXPECT_EQ(list->freeBytes, 488 - (2 + 3 + 4 + 3) - 4);  // only the entry bytes come back

  std::string big(600, 'x');
  VLIBSzListPush(list.address(), big.c_str());
  EXPECT_EQ(list->size, 1024);
  // The 605 bytes for the 600-character text exceed the 472 free, so the block doubles and the
  // repack keeps only ccc and the new text.
  EXPECT_EQ(list->freeBytes, 1024 - 24 - (4 + 4) - (601 + 4));  // dead bytes dropped

  List empty;
  EXPECT_EQ(SzVLIBSzListRemoveLast(empty.get()), nullptr);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  EXPECT_EQ(SzVLIBSzListRemove(nullptr, 0), nullptr);
}

TEST(SzList, OwnTextsCanBeInsertedAndSetWhileTheBlockGrows) {
  List list(VLIB_SZLIST_UNSORTED, {std::string(200, 'q')});
  for (int i = 0; i < 6; ++i) {
    // Each push copies from entry 0 of the list it may grow, so the text must be read before the
    // old block is dropped; at 205 bytes a text, the second push already needs more than the 78
    // bytes left.
    ASSERT_GE(VLIBSzListPush(list.address(), SzVLIBSzListGet(list.get(), 0)), 0);
  }
  EXPECT_GT(list->size, 512);
  for (const std::string &text : list.texts()) EXPECT_EQ(text, std::string(200, 'q'));

  List names(VLIB_SZLIST_UNSORTED, {"abcdef", std::string(480, 'z')});
  ASSERT_EQ(VLIBSzListSet(names.address(), 0, SzVLIBSzListGet(names.get(), 1)), 0);
  EXPECT_EQ(names.texts(), (Texts{std::string(480, 'z'), std::string(480, 'z')}));
  // Entry 1 plus 470 is its own last 10 bytes, so the set must copy from the very text it
  // replaces.
  ASSERT_EQ(VLIBSzListSet(names.address(), 1, SzVLIBSzListGet(names.get(), 1) + 470), 1);  // overlapping tail
  EXPECT_EQ(names.texts()[1], std::string(10, 'z'));
}

TEST(SzList, SetReplacesInPlaceOrInNewSpaceAndKeepsTheOrder) {
  List list(VLIB_SZLIST_UNSORTED, {"alpha", "beta"});
  int freeBefore = list->freeBytes;
  // al fits in the 6 bytes of alpha and reuses them; gamma-ray needs 10 new bytes and the 5 of
  // beta are not given back.
  EXPECT_EQ(VLIBSzListSet(list.address(), 0, "al"), 0);
  EXPECT_EQ(list->freeBytes, freeBefore);
  EXPECT_EQ(VLIBSzListSet(list.address(), 1, "gamma-ray"), 1);
  EXPECT_EQ(list->freeBytes, freeBefore - 10);
  EXPECT_EQ(list.texts(), (Texts{"al", "gamma-ray"}));

  List sorted(VLIB_SZLIST_SORT_BYTES, {"a", "c", "e"});
  // In a sorted list the set entry moves to its sorted place and that new index is returned: z
  // goes from 0 to 2.
  EXPECT_EQ(VLIBSzListSet(sorted.address(), 0, "z"), 2);
  EXPECT_EQ(sorted.texts(), (Texts{"c", "e", "z"}));
  List caseless(VLIB_SZLIST_SORT_CASE, {"a", "C", "e"});
  EXPECT_EQ(VLIBSzListSet(caseless.address(), 2, "B"), 1);
  EXPECT_EQ(caseless.texts(), (Texts{"a", "B", "C"}));

  // An empty text stored first shares the block's last byte with the empty
  // marker; re-sorting after a set must not drop it as a gap.
  for (int mode : {VLIB_SZLIST_SORT_BYTES, VLIB_SZLIST_SORT_CASE}) {
    List withEmpty(mode);
    for (const char *text : {"", "c", "e"}) VLIBSzListPush(withEmpty.address(), text);
    EXPECT_EQ(VLIBSzListSet(withEmpty.address(), 2, "a"), 1) << mode;
    EXPECT_EQ(withEmpty.texts(), (Texts{"", "a", "c"})) << mode;
  }

  EXPECT_EQ(VLIBSzListSet(list.address(), 2, "x"), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
}

TEST(SzList, BadArgumentsAndSizesBeyondAnyBlockFail) {
  List list(VLIB_SZLIST_UNSORTED, {"kept"});
  EXPECT_EQ(VLIBSzListInsert(list.address(), -1, "x"), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  EXPECT_EQ(VLIBSzListInsert(list.address(), 0, nullptr), -1);
  EXPECT_EQ(VLIBSzListInsert(nullptr, 0, "x"), -1);
  EXPECT_EQ(SzVLIBSzListGet(list.get(), 1), nullptr);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);

  // INT_MAX gap entries at 4 bytes each overflow any size, so the insert fails with out of memory
  // and leaves block and texts as they were.
  EXPECT_EQ(VLIBSzListInsert(list.address(), INT_MAX, "x"), -1);  // the gap alone overflows
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_OUT_OF_MEMORY);
  EXPECT_EQ(list->size, 512);
  EXPECT_EQ(list.texts(), (Texts{"kept"}));
}

TEST(SzList, ResetEmptiesButKeepsTheMode) {
  List list(VLIB_SZLIST_SORT_BYTES, {"b", "a"});
  // Reset gives back all 488 free bytes but keeps the byte-sort mode.
  VLIBSzListReset(list.get());
  EXPECT_EQ(list->count, 0);
  EXPECT_EQ(list->freeBytes, 488);
  EXPECT_EQ(list->sortMode, VLIB_SZLIST_SORT_BYTES);
  VLIBSzListPush(list.address(), "z");
  EXPECT_EQ(list.texts(), (Texts{"z"}));
}

TEST(SzListUnion, CombinesEachPairOfModesWithoutDuplicates) {
  struct Case {
    const char *name;
    int destinationMode;
    Texts destination;
    int sourceMode;
    Texts source;
    Texts expected;
    int expectedMode;
  };
  const int none = VLIB_SZLIST_UNSORTED, bytes = VLIB_SZLIST_SORT_BYTES, caseless = VLIB_SZLIST_SORT_CASE;
  // Every case keeps the destination's mode, repeated texts such as the two z entries appear once,
  // and a caseless destination treats ANN and ann as equal to Ann.
  const Case cases[] = {
      {"both unsorted", none, {"x", "y"}, none, {"y", "z", "z"}, {"x", "y", "z"}, none},
      {"sorted source", none, {"y", "x", "w"}, bytes, {"z", "x"}, {"y", "w", "x", "z"}, none},
      {"sorted destination", bytes, {"c", "a"}, none, {"d", "b", "a", "d"}, {"a", "b", "c", "d"}, bytes},
      {"both by bytes", bytes, {"a", "c", "e"}, bytes, {"b", "c", "f"}, {"a", "b", "c", "e", "f"}, bytes},
      {"both caseless", caseless, {"Ann", "bob"}, caseless, {"ANN", "Cy"}, {"Ann", "bob", "Cy"}, caseless},
      {"caseless destination", caseless, {"Ann"}, none, {"ann", "Bo"}, {"Ann", "Bo"}, caseless},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    List destination(c.destinationMode, c.destination);
    List source(c.sourceMode, c.source);
    VLIBSZLIST *result = PslVLIBSzListOr(destination.address(), source.get(), 0);
    ASSERT_EQ(result, destination.get());
    EXPECT_EQ(destination.texts(), c.expected);
    EXPECT_EQ(destination->sortMode, c.expectedMode);
  }
}

TEST(SzListUnion, NewListLeavesBothInputsAlone) {
  List destination(VLIB_SZLIST_SORT_BYTES, {"c", "a"});
  List source(VLIB_SZLIST_UNSORTED, {"b", "a"});
  // With VLIB_SZLIST_NEW the union goes to a fresh list the caller must free; here it keeps a, c,
  // then adds b, comes out unsorted, and both inputs stay unchanged.
  std::unique_ptr<VLIBSZLIST, ListDeleter> result(
      PslVLIBSzListOr(destination.address(), source.get(), VLIB_SZLIST_NEW));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(textsOf(result.get()), (Texts{"a", "c", "b"}));
  EXPECT_EQ(result->sortMode, VLIB_SZLIST_UNSORTED);
  EXPECT_EQ(destination.texts(), (Texts{"a", "c"}));
  EXPECT_EQ(source.texts(), (Texts{"b", "a"}));

  List merged(VLIB_SZLIST_SORT_BYTES, {"a"});
  List other(VLIB_SZLIST_SORT_BYTES, {"b"});
  std::unique_ptr<VLIBSZLIST, ListDeleter> both(PslVLIBSzListOr(merged.address(), other.get(), VLIB_SZLIST_NEW));
  EXPECT_EQ(textsOf(both.get()), (Texts{"a", "b"}));
  EXPECT_EQ(merged.texts(), (Texts{"a"}));
}

TEST(SzListUnion, UnionWithItselfAndRefusedModes) {
  List list(VLIB_SZLIST_UNSORTED, {"a", "b"});
  VLIBSzListInsert(list.address(), 3, "c");
  // A list merged with itself gains nothing but loses its gap: a, b, gap, c becomes a, b, c.
  ASSERT_NE(PslVLIBSzListOr(list.address(), list.get(), 0), nullptr);
  EXPECT_EQ(list.texts(), (Texts{"a", "b", "c"}));

  List bytes(VLIB_SZLIST_SORT_BYTES, {"a"});
  List caseless(VLIB_SZLIST_SORT_CASE, {"b"});
  // Byte-sorted and caseless lists cannot be merged, and a null source is refused without touching
  // the destination.
  EXPECT_EQ(PslVLIBSzListOr(bytes.address(), caseless.get(), 0), nullptr);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  EXPECT_EQ(PslVLIBSzListOr(bytes.address(), nullptr, 0), nullptr);
  EXPECT_EQ(bytes.texts(), (Texts{"a"}));
}

}  // namespace
