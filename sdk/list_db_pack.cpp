#include <cstdlib>
#include <cstring>

#include "velt/bdb.h"
#include "vlib/error.h"
#include "vlib/szlist.h"

constexpr const char *kSource = __FILE_NAME__;

// The list block already holds offsets in place of pointers, in the
// processor's byte order (little-endian on both builds), so its image is a
// copy of the block.
void *VELTListDBPack(const VLIBSZLIST *list, int size) {
  if (list == nullptr || size <= 0 || size > list->size) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return nullptr;
  }
  void *image = malloc(static_cast<size_t>(size));
  if (image == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return nullptr;
  }
  memcpy(image, list, static_cast<size_t>(size));
  return image;
}
