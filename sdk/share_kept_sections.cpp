/*
 * Keeps sections the build could not store. Each is a packed list of its raw lines, stored under
 * the kept prefix plus a six-digit number, and the kept count records the last number set.
 * Deletion walks the numbers from 1 to that count, parses each kept section's header and removes
 * those whose upper-cased name equals the given key.
 */
#include <syslog.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bdb_internal.h"
#include "share_internal.h"
#include "vlib/error.h"
#include "vlib/szlist.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// The returned length includes the NUL: number 12 gives the prefix, "000012" and a NUL, 7 + 6 + 1
// = 14 bytes.
int KeptKey(int number, char *key, int size) { return snprintf(key, size, "%s%06d", kShareKeptPrefix, number) + 1; }

}  // namespace

int ShareKeptSectionSet(VELTBDB *store, int number, const std::vector<std::string> &raw) {
  VLIBSZLIST *lines = PslVLIBSzListAlloc(VLIB_SZLIST_MIN_SIZE);
  int result = lines != nullptr ? 0 : -1;
  for (const std::string &line : raw)
    if (result == 0 && VLIBSzListPush(&lines, line.c_str()) < 0) result = -1;
  char key[32];
  int keyLength = KeptKey(number, key, sizeof key);
  void *image = result == 0 ? VELTListDBPack(lines, lines->size) : nullptr;
  // The count is rewritten after each section, so it holds the last number kept. Numbers must rise
  // for deletion to reach them all.
  if (image == nullptr || VELTBDbSet(store, key, keyLength, image, lines->size) != 0 ||
      VELTBDbSet(store, kShareKeptCountKey, kShareKeptCountKeyLength, &number, sizeof number) != 0) {
    syslog(LOG_ERR, "%s:%d section [%s] could not be kept. velterr=0x%04X", kSource, __LINE__,
           raw.empty() ? "" : raw[0].c_str(), VLIBErrGet());
    result = -1;
  }
  free(image);
  VLIBSzListFree(lines);
  return result;
}

int ShareKeptSectionsDelete(VELTBDB *store, const char *key) {
  void *value = nullptr;
  int size = 0, count = 0;
  int stored = BDbGetIfStored(store, kShareKeptCountKey, kShareKeptCountKeyLength, &value, &size);
  if (stored != 1) {
    free(value);
    return stored;  // none kept (0), or the store failed
  }
  // A count of the wrong size leaves count at 0, so nothing is deleted.
  if (size == sizeof count) memcpy(&count, value, sizeof count);
  int result = 0;
  for (int number = 1; result == 0 && number <= count; ++number) {
    char kept[32];
    int keptLength = KeptKey(number, kept, sizeof kept);
    int keptStored = BDbGetIfStored(store, kept, keptLength, &value, &size);
    // A missing number is skipped. A read error ends the loop after this step.
    if (keptStored != 1) {
      if (keptStored < 0) result = -1;
      continue;
    }
    VLIBSZLIST *lines = VELTListDBUnpack(value, size);
    char name[VELT_SHARE_SECTION_NAME_MAX], upper[VELT_SHARE_KEY_MAX];
    // A kept section whose header cannot be parsed or upper-cased stays in the store.
    if (lines != nullptr && lines->count > 0 &&
        VELTShareParseSectionName(SzVLIBSzListGet(lines, 0), name, sizeof name) == 0 &&
        ShareKeyFromName(name, upper) >= 0 && strcmp(upper, key) == 0)
      result = VELTBDbDelete(store, kept, keptLength);
    VLIBSzListFree(lines);
  }
  free(value);
  return result;
}
