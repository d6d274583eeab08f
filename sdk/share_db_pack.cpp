/*
 * Packs a share record into one calloc'ed value: a fixed header of words, then the six texts
 * stored from the value's end backwards, so the name ends at the last byte. A null or empty text
 * takes no space, and its offset word points at the name's NUL, which reads as an empty string.
 * The caller frees the returned block. On bad input or no memory it returns NULL with the error
 * set.
 */
#include <syslog.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "share_value.h"
#include "velt/share.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

void *VELTShareDBPack(const VELTSHARE *share, int *valueLength) {
  if (share == nullptr || share->szName == nullptr || share->szName[0] == '\0' || valueLength == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return nullptr;
  }
  const char *const texts[6] = {share->szName,         share->szComment,   share->szPath,
                                share->szInvalidUsers, share->szWriteList, share->szReadList};
  // Header plus each non-empty text with its NUL: a name "docs" and a path "/v" alone give the
  // header plus 5 plus 3 bytes.
  size_t length = VELT_SHARE_VALUE_HEADER;
  for (const char *text : texts)
    if (text != nullptr && text[0] != '\0') length += strlen(text) + 1;
  auto *value = static_cast<unsigned char *>(calloc(1, length));
  if (value == nullptr) {
    syslog(LOG_ERR, "%s:%d errno=%d/%m, malloc failed.\n", kSource, __LINE__, errno);
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return nullptr;
  }
  // Strings from the value's end backwards in field order: the name last.
  size_t end = length;
  // The value's last byte, measured from kShareImageStart, is the name's NUL, because the name is
  // copied first. Every absent text points there.
  const uint32_t nameNul = static_cast<uint32_t>(length - 1 - kShareImageStart);
  for (int i = 0; i < 6; ++i) {
    uint32_t offset = nameNul;
    if (texts[i] != nullptr && texts[i][0] != '\0') {
      size_t size = strlen(texts[i]) + 1;
      end -= size;
      memcpy(value + end, texts[i], size);
      offset = static_cast<uint32_t>(end - kShareImageStart);
    }
    // The six offset words lie 4 bytes apart, starting at kShareWordName, in the order of texts.
    ShareValueWordSet(value, kShareWordName + 4 * i, offset);
  }
  ShareValueWordSet(value, kShareWordType, static_cast<uint32_t>(share->fType));
  ShareValueWordSet(value, kShareWordBrowseable, static_cast<uint32_t>(share->browseable));
  ShareValueWordSet(value, kShareWordFtp, static_cast<uint32_t>(share->ftpFlags));
  // Both lengths are written so that unpacking can check them against the value's real length.
  ShareValueWordSet(value, kShareWordValueLength, static_cast<uint32_t>(length));
  ShareValueWordSet(value, kShareWordRecordSize, static_cast<uint32_t>(length - kShareImageStart));
  *valueLength = static_cast<int>(length);
  return value;
}
