/*
 * Adds the texts of source to destination as a set union, choosing a strategy from the two sort
 * modes. When both are sorted alike it does a merge walk; otherwise it appends to an unsorted copy
 * or to the destination in place. Two different sorted modes, or an unknown mode, are refused.
 * With VLIB_SZLIST_NEW the destination is untouched and a new list is returned; otherwise
 * *destination takes the result, which is also returned.
 */
#include <cstdlib>
#include <cstring>

#include "szlist_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = "szlist_or";

namespace {

bool isKnownMode(int mode) {
  return mode == VLIB_SZLIST_UNSORTED || mode == VLIB_SZLIST_SORT_BYTES || mode == VLIB_SZLIST_SORT_CASE;
}

VLIBSZLIST *copyOf(const VLIBSZLIST *list) {
  // Offsets are relative to the block, so a byte copy is a working list.
  auto *copy = static_cast<VLIBSZLIST *>(malloc(list->size));
  if (copy == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return nullptr;
  }
  memcpy(copy, list, list->size);
  return copy;
}

int findIn(const VLIBSZLIST *list, int mode, const char *text) {
  // VLIBSzListFind refuses case-sorted lists, so these go to the case-insensitive find.
  return mode == VLIB_SZLIST_SORT_CASE ? VLIBSzListCaseFind(list, text) : VLIBSzListFind(list, text);
}

// Both unsorted: the source entries the destination lacks, in source order.
bool appendMissing(VLIBSZLIST **result, const VLIBSZLIST *source) {
  for (int i = 0; i < source->count; ++i) {
    if (VLIBISzListIsMarker(source, i)) continue;
    const char *text = VLIBISzListText(source, i);
    // A text repeated in source is pushed once, since after the first push later finds succeed.
    if (VLIBSzListFind(*result, text) < 0 && VLIBSzListPush(result, text) < 0) return false;
  }
  return true;
}

// Unsorted destination, sorted source: the destination's entries the source
// lacks, followed by the whole source.
bool appendSortedSource(VLIBSZLIST **result, const VLIBSZLIST *source) {
  int before = (*result)->count;
  for (int i = 0; i < source->count; ++i) {
    if (!VLIBISzListIsMarker(source, i) && VLIBSzListPush(result, VLIBISzListText(source, i)) < 0) return false;
  }
  // Walks backward so each removal shifts only entries already visited; the pushed source texts
  // sit at before and above and are never revisited.
  for (int i = before - 1; i >= 0; --i) {
    if (findIn(source, source->sortMode, VLIBISzListText(*result, i)) >= 0) SzVLIBSzListRemove(*result, i);
  }
  return true;
}

// Sorted destination, unsorted source: the source entries found neither in
// the destination's sorted entries nor among those appended already.
bool appendToSorted(VLIBSZLIST **result, const VLIBSZLIST *source, bool keepSorted) {
  int mode = (*result)->sortMode;
  bool caseFlag = mode == VLIB_SZLIST_SORT_CASE;
  auto equal = caseFlag ? VLIBISzListCaseCmp : VLIBISzListCmp;
  // The mode is set to unsorted next so that pushes append instead of being placed by search,
  // keeping the first sortedCount entries in order for the binary search.
  int sortedCount = (*result)->count;
  (*result)->sortMode = VLIB_SZLIST_UNSORTED;
  for (int i = 0; i < source->count; ++i) {
    if (VLIBISzListIsMarker(source, i)) continue;
    const char *text = VLIBISzListText(source, i);
    bool present = VLIBISzListBinarySearch(*result, sortedCount - 1, 0, text, caseFlag) >= 0;
    for (int j = sortedCount; j < (*result)->count && !present; ++j) {
      present = equal(VLIBISzListText(*result, j), text) == 0;
    }
    if (!present && VLIBSzListPush(result, text) < 0) return false;
  }
  // Without keepSorted the result is left in unsorted mode.
  if (keepSorted) VLIBSzListSort(*result, mode);
  return true;
}

// Both sorted in one mode: a merge walk into a new list of that mode.
VLIBSZLIST *merge(const VLIBSZLIST *destination, const VLIBSZLIST *source) {
  int mode = destination->sortMode;
  auto compare = mode == VLIB_SZLIST_SORT_CASE ? VLIBISzListCaseCmp : VLIBISzListCmp;
  VLIBSZLIST *merged = PslVLIBSzListAlloc(destination->size);
  if (merged == nullptr) return nullptr;
  int i = 0;
  int j = 0;
  while (i < destination->count || j < source->count) {
    const char *text;
    if (j == source->count) {
      text = VLIBISzListText(destination, i++);
    } else if (i == destination->count) {
      text = VLIBISzListText(source, j++);
    } else {
      int order = compare(VLIBISzListText(destination, i), VLIBISzListText(source, j));
      text = order <= 0 ? VLIBISzListText(destination, i++) : VLIBISzListText(source, j++);
      // On equal texts the destination's is kept and the source's skipped: [a,c] and [b,c] give a,
      // b, c.
      if (order == 0) ++j;
    }
    if (VLIBSzListPush(&merged, text) < 0) {
      VLIBSzListFree(merged);
      return nullptr;
    }
  }
  // Sets the mode on the unsorted merged list, which also compacts and sorts its already ordered
  // entries.
  VLIBSzListSort(merged, mode);
  return merged;
}

}  // namespace

VLIBSZLIST *PslVLIBSzListOr(VLIBSZLIST **destination, const VLIBSZLIST *source, int flags) {
  if (destination == nullptr || *destination == nullptr || source == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return nullptr;
  }
  int destinationMode = (*destination)->sortMode;
  int sourceMode = source->sortMode;
  if (!isKnownMode(destinationMode) || !isKnownMode(sourceMode) ||
      (destinationMode != VLIB_SZLIST_UNSORTED && sourceMode != VLIB_SZLIST_UNSORTED &&
       destinationMode != sourceMode)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return nullptr;
  }
  bool newList = (flags & VLIB_SZLIST_NEW) != 0;
  // The union of a list with itself must not read the block it grows.
  VLIBSZLIST *sourceCopy = nullptr;
  if (source == *destination) {
    sourceCopy = copyOf(source);
    if (sourceCopy == nullptr) return nullptr;
    source = sourceCopy;
  }

  VLIBSZLIST *result = nullptr;
  if (destinationMode != VLIB_SZLIST_UNSORTED && destinationMode == sourceMode) {
    result = merge(*destination, source);
    if (result != nullptr && !newList) {
      // The old destination is freed only after the merge succeeded.
      VLIBSzListFree(*destination);
      *destination = result;
    }
  } else {
    result = newList ? copyOf(*destination) : *destination;
    if (result != nullptr) {
      // Only in place are the destination's markers dropped; a new copy keeps them.
      if (!newList) VLIBISzListCompact(result);
      bool done;
      if (destinationMode == VLIB_SZLIST_UNSORTED && sourceMode == VLIB_SZLIST_UNSORTED) {
        done = appendMissing(&result, source);
      } else if (destinationMode == VLIB_SZLIST_UNSORTED) {
        done = appendSortedSource(&result, source);
      } else {
        done = appendToSorted(&result, source, !newList);
      }
      // Set even on failure, because pushes may already have moved the list to a new block and
      // freed the old one.
      if (!newList) *destination = result;
      if (!done) {
        if (newList) VLIBSzListFree(result);
        result = nullptr;
      }
    }
  }
  free(sourceCopy);
  return result;
}
