#include <cstdlib>

#include "vlib/str.h"

void *VLIBRealloc(void *block, size_t size) {
  if (size == 0) {
    free(block);
    return nullptr;
  }
  if (block == nullptr) return malloc(size);
  void *grown = realloc(block, size);
  if (grown == nullptr) free(block);  // the caller could no longer reach it
  return grown;
}
