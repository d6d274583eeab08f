/*
 * Rewrites a key/value file without any non-comment line whose key equals the given key, and
 * returns how many lines were dropped, or -1.
 */
#include "key_line.h"
#include "line_reader.h"
#include "vlib/rewrite.h"
#include "vlib/error.h"
#include "vlib/file.h"

constexpr const char *kSource = "file_remove_key";

int VLIBFileRemoveKey(const char *file, const char *key) {
  // An empty key would match every blank line and every line without a key.
  if (file == nullptr || key == nullptr || *key == '\0') {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  return VLIBIRewriteFile({.path = file}, [&](std::FILE *input, VLIBIRewriteOutput &output) {
    int dropped = 0;
    VLIBILineReader reader;
    while (reader.next(input)) {
      std::string_view line = reader.line();
      // Comment lines are always copied, so a commented-out setting of the key stays.
      if (!VLIBIIsCommentLine(line) && VLIBISplitKeyLine(line).key == key) {
        ++dropped;
      } else if (!output.write(line)) {
        return -1;
      }
    }
    if (reader.failed()) {
      VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
      return -1;
    }
    return dropped;
  });
}
