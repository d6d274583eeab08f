/*
 * Replaces a section's key lines with the hash's pairs, optionally renaming it, through the write
 * flag of VLIBFileModifySection; a null hash is refused.
 */
#include "vlib/error.h"
#include "vlib/section.h"

constexpr const char *kSource = "file_set_section";

int ErrVLIBFileSetSection(const char *file, const char *section, const char *newName, VLIBSZHASH *hash,
                          const char *format) {
  if (hash == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  return VLIBFileModifySection(file, section, newName, hash, 0x1, format);
}
