/*
 * Rewrites a sections file around the named section. With bit 0x1 of flags, each header of that
 * section is replaced by a header under the new name followed by the hash's pairs. Its key lines
 * are dropped and its comment lines and everything outside it are copied. Returns 1 when the
 * section was found, 0 when not, and -1 on failure.
 */
#include "key_line.h"
#include "line_reader.h"
#include "vlib/rewrite.h"
#include "section_rules.h"
#include "vlib/error.h"
#include "vlib/section.h"
#include "vlib/szhash.h"

constexpr const char *kSource = "file_modify_section";

int VLIBFileModifySection(const char *file, const char *section, const char *newName, VLIBSZHASH *hash, int flags,
                          const char *format) {
  if (file == nullptr || section == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // Without this bit the matching header and key lines are dropped and nothing replaces them,
  // which removes the section but keeps its comments.
  bool writeAnew = (flags & 0x1) != 0;
  const char *name = newName != nullptr ? newName : section;
  // The name and hash are checked before any rewrite starts.
  if (writeAnew &&
      (!VLIBISectionNameWritable(name, kSource, __LINE__) || !VLIBIHashWritable(hash, format, kSource, __LINE__))) {
    return -1;
  }
  return VLIBIRewriteFile({.path = file}, [&](std::FILE *input, VLIBIRewriteOutput &output) {
    bool found = false;
    bool inSection = false;
    VLIBILineReader reader;
    while (reader.next(input)) {
      std::string_view line = reader.line();
      if (VLIBFileIsSection(line.data(), line.size()) == 1) {
        // Each header decides again whether the lines that follow belong to the section, so the
        // lines after the next header are copied once more.
        inSection = VLIBFileMatchSection(line.data(), line.size(), section) == 1;
        if (inSection) {
          found = true;
          // A repeated header of the same section gets the pairs written again.
          if (writeAnew && !(output.endOpenLine() && VLIBFileHash2File(output.stream(), name, hash, format) == 0)) {
            return -1;
          }
          continue;
        }
      } else if (inSection && !VLIBIIsCommentLine(line)) {
        continue;  // the section's own key lines give way to the new ones
      }
      if (!output.write(line)) return -1;
    }
    if (reader.failed()) {
      VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
      return -1;
    }
    return found ? 1 : 0;
  });
}
