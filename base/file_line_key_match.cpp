#include "key_line.h"
#include "vlib/error.h"
#include "vlib/file.h"

constexpr const char *kSource = "file_line_key_match";

int VLIBFileLineKeyMatch(char *line, const char *key) {
  if (line == nullptr || key == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return 0;
  }
  if (VLIBIIsCommentLine(line)) return 0;
  VLIBIKeyLine parts = VLIBISplitKeyLine(line);
  bool matches = parts.key == key;
  // Leave the key as the file writes it, so that a rewrite keeps it.
  line[parts.keyAsWritten.size()] = '\0';
  return matches ? 1 : 0;
}
