/*
 * Checks the common arguments of password hashing: both pointers must be present and the output
 * must hold at least 16 bytes.
 */
#include "password_hash_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int HashArgumentsCheck(const char *password, const unsigned char *output, int outputSize) {
  if (password == nullptr || output == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (outputSize < 16) {
    VLIBErrSet(VLIB_ERR_BUFFER_SIZE, kSource, __LINE__);
    return -1;
  }
  return 0;
}
