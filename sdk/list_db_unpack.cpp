#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "velt/bdb.h"
#include "vlib/error.h"
#include "vlib/szlist.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// Whether every word of the image stays inside it, so that the list never
// reads outside its block: the entries and strings of a damaged record would
// otherwise point anywhere.
bool ImageIsSound(const VLIBSZLIST *header, const uint32_t *entries, int size) {
  auto limit = static_cast<uint32_t>(size);
  if (header->size != size || header->count < 0 || header->freeBytes < 0) return false;
  if (static_cast<uint64_t>(header->count) > (limit - sizeof(VLIBSZLIST)) / sizeof(uint32_t)) return false;
  uint32_t entriesEnd = static_cast<uint32_t>(sizeof(VLIBSZLIST) + sizeof(uint32_t) * header->count);
  if (header->empty != limit - 1 || header->strLow > limit || header->strLow < entriesEnd) return false;
  // Growing trusts the free count: one larger than the gap between the
  // entries and the strings would let the next text be written over them.
  if (static_cast<uint32_t>(header->freeBytes) != header->strLow - entriesEnd) return false;
  for (int index = 0; index < header->count; ++index)
    if (entries[index] >= limit || (entries[index] < header->strLow && entries[index] != header->empty)) return false;
  return true;
}

}  // namespace

VLIBSZLIST *VELTListDBUnpack(const void *image, int size) {
  if (image == nullptr || size < static_cast<int>(sizeof(VLIBSZLIST)) + 1) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return nullptr;
  }
  auto *list = static_cast<VLIBSZLIST *>(malloc(static_cast<size_t>(size)));
  if (list == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return nullptr;
  }
  memcpy(list, image, static_cast<size_t>(size));
  const auto *entries = reinterpret_cast<const uint32_t *>(list + 1);
  if (!ImageIsSound(list, entries, size) || reinterpret_cast<const char *>(list)[size - 1] != '\0') {
    free(list);
    VLIBErrSet(VLIB_ERR_PARSE, kSource, __LINE__);
    return nullptr;
  }
  return list;
}
