#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "velt/share.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

bool IsEmpty(const char *text) { return text == nullptr || text[0] == '\0'; }

// A line break would end the key line it is written into and start a line
// of Samba's configuration that nobody typed.
bool HoldsLineBreak(const char *text) { return text != nullptr && strpbrk(text, "\r\n") != nullptr; }

// White space as Samba's configuration reader knows it.
bool IsSambaSpace(char c) { return c != '\0' && strchr(" \t\n\v\f\r", c) != nullptr; }

// Samba reads a value without its leading and trailing white space, with
// each run of white space cut to its first character, and joins a line that
// ends in a backslash with the next one: a path it would read as another
// folder than the one stored is refused.

bool SambaReadsPathAsWritten(const char *path) {
  size_t length = strlen(path);
  if (path[0] != '/' || IsSambaSpace(path[length - 1]) || path[length - 1] == '\\') return false;
  for (size_t i = 1; i < length; ++i)
    if (IsSambaSpace(path[i - 1]) && IsSambaSpace(path[i])) return false;
  return true;
}

int Fail(VLIBERRCODE code, int line) {
  VLIBErrSet(code, kSource, line);
  return -1;
}

int Check(const VELTSHARE *share) {
  if (share == nullptr || IsEmpty(share->szName) || IsEmpty(share->szPath))
    return Fail(VLIB_ERR_BAD_PARAMETER, __LINE__);
  if (share->fType < 0 || share->browseable < 0 || share->ftpFlags < 0) return Fail(VLIB_ERR_BAD_PARAMETER, __LINE__);
  // Only the three kinds can be written back as "guest ok" and "writeable".
  if (share->fType != VELT_SHARE_READ_ONLY && share->fType != VELT_SHARE_READ_WRITE &&
      share->fType != VELT_SHARE_NO_ACCESS)
    return Fail(VLIB_ERR_BAD_PARAMETER, __LINE__);
  for (const char *text :
       {share->szName, share->szComment, share->szPath, share->szInvalidUsers, share->szWriteList, share->szReadList})
    if (HoldsLineBreak(text)) return Fail(VLIB_ERR_BAD_PARAMETER, __LINE__);
  if (VELTShareNameIsValid(share->szName) != 1) return Fail(VLIB_ERR_BAD_SHARE, __LINE__);
  if (!SambaReadsPathAsWritten(share->szPath)) return Fail(VLIB_ERR_BAD_PATH, __LINE__);
  return 0;
}

}  // namespace

VELTSHARE *VELTShareAlloc(const VELTSHARE *share) {
  if (Check(share) != 0) return nullptr;
  // Field order; the strings are laid from the block's end backwards, so
  // the name ends at its last byte.
  const char *const texts[6] = {share->szName,         share->szComment,   share->szPath,
                                share->szInvalidUsers, share->szWriteList, share->szReadList};
  size_t size = sizeof(VELTSHARE);
  for (const char *text : texts)
    if (!IsEmpty(text)) size += strlen(text) + 1;
  auto *copy = static_cast<VELTSHARE *>(calloc(1, size));
  if (copy == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return nullptr;
  }
  char *const block = reinterpret_cast<char *>(copy);
  char *end = block + size;
  char **const fields[6] = {&copy->szName,         &copy->szComment,   &copy->szPath,
                            &copy->szInvalidUsers, &copy->szWriteList, &copy->szReadList};
  for (int i = 0; i < 6; ++i) {
    if (IsEmpty(texts[i])) continue;
    size_t length = strlen(texts[i]) + 1;
    end -= length;
    memcpy(end, texts[i], length);
    *fields[i] = end;
  }
  for (char **field : fields)
    if (*field == nullptr) *field = block + size - 1;
  copy->fType = share->fType;
  copy->browseable = share->browseable;
  copy->ftpFlags = share->ftpFlags;
  copy->cbAlloc = copy->cbTotal = static_cast<int>(size);
  return copy;
}
