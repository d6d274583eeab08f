/*
 * Looks a user up by key in the name store and, when the caller gives a buffer, copies the stored
 * name, which is the record text before its first ':'. It returns 1 when the user is found and the
 * name is copied, and 0 otherwise.
 */
#include <cstdlib>
#include <cstring>

#include "velt/user.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTUserDBCheckExists(VELTUSERDB *handle, const char *key, int keyLength, char *buffer, int bufferSize) {
  if (handle == nullptr || key == nullptr || keyLength <= 0 || (buffer == nullptr && bufferSize > 0)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    // Bad arguments also return 0, so only the error code tells them apart from a user that is not
    // found.
    return 0;
  }
  void *record = nullptr;
  int size = 0;
  // The key is looked up with its NUL included, as UserDBPasswdBuild writes keys.
  if (VELTBDbGet(handle->pPWDName, key, keyLength + 1, &record, &size) != 0) {
    free(record);
    VLIBErrSet(VLIB_ERR_USER_NOT_FOUND, kSource, __LINE__);
    return 0;
  }
  int result = 1;
  if (buffer != nullptr && bufferSize > 0) {
    const auto *text = static_cast<const char *>(record);
    const void *colon = memchr(text, ':', static_cast<size_t>(size));
    int nameLength = colon == nullptr ? size : static_cast<int>(static_cast<const char *>(colon) - text);
    // The buffer is emptied first, so every failure after this point leaves an empty string in it.
    buffer[0] = '\0';
    if (colon == nullptr) {
      VLIBErrSet(VLIB_ERR_PARSE, kSource, __LINE__);
      result = 0;
    } else if (nameLength >= bufferSize) {
      result = 0;  // the name and its NUL do not fit
    } else {
      memcpy(buffer, text, static_cast<size_t>(nameLength));
      buffer[nameLength] = '\0';
    }
  }
  free(record);
  return result;
}
