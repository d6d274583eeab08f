#include "password_hash_internal.h"
#include "vlib/error.h"

int HashArgumentsCheck(const char *password, const unsigned char *output, int outputSize) {
  if (password == nullptr || output == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, __FILE_NAME__, __LINE__);
    return -1;
  }
  if (outputSize < 16) {
    VLIBErrSet(VLIB_ERR_BUFFER_SIZE, __FILE_NAME__, __LINE__);
    return -1;
  }
  return 0;
}
