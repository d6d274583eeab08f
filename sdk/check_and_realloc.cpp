/*
 * Makes sure a heap buffer holds at least needed bytes and keeps its size in *allocated. A null
 * buffer gets a zero-filled block of exactly needed bytes. A buffer that is already big enough is
 * left alone. A smaller one is grown with realloc, and the added bytes are not zeroed.
 */
#include <syslog.h>

#include <cerrno>
#include <cstdlib>

#include "velt/bdb.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTCheckAndRealloc(void **buffer, int *allocated, int needed) {
  // A non-null buffer must come with a positive size, and needed must be positive.
  if (buffer == nullptr || allocated == nullptr || needed <= 0 || (*buffer != nullptr && *allocated <= 0)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (*buffer == nullptr) {
    *buffer = calloc(1, static_cast<size_t>(needed));
    if (*buffer == nullptr) {
      syslog(LOG_ERR, "%s:%d NULL == *ppData, NULL == malloc(%d). errno=%d/%m", kSource, __LINE__, needed, errno);
      VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
      return -1;
    }
    *allocated = needed;
    return 0;
  }
  // The buffer never shrinks: with 64 allocated and 32 needed, nothing changes.
  if (*allocated >= needed) return 0;
  void *grown = realloc(*buffer, static_cast<size_t>(needed));
  if (grown == nullptr) {
    syslog(LOG_ERR, "%s:%d NULL != *ppData, cbNeed=[%d] > *pcbAlloc=[%d]. errno=%d/%m", kSource, __LINE__, needed,
           *allocated, errno);
    // When growing fails, the old block is freed and *buffer set to null, so the caller must not
    // free it again.
    free(*buffer);
    *buffer = nullptr;
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  *buffer = grown;
  *allocated = needed;
  return 0;
}
