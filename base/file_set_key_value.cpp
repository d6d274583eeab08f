/*
 * Sets one key in a key/value file. The key's first non-comment line is rewritten with the new
 * value under the key as written there, later lines of that key are dropped, and all other lines
 * are copied. The line is appended when the key never appears.
 */
#include "key_line.h"
#include "line_reader.h"
#include "vlib/rewrite.h"
#include "vlib/error.h"
#include "vlib/file.h"

constexpr const char *kSource = "file_set_key_value";

int VLIBFileSetKeyValue(const char *file, const char *key, const char *value, const char *format) {
  if (file == nullptr || key == nullptr || value == nullptr || *key == '\0') {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (format == nullptr) format = VLIB_KEY_VALUE_FORMAT;
  // Key, value and format are checked before any rewrite starts.
  if (!VLIBIKeyValueWritable(format, key, value, kSource, __LINE__)) return -1;

  VLIBIRewriteRequest request{.path = file, .createWhenMissing = true};
  int result = VLIBIRewriteFile(request, [&](std::FILE *input, VLIBIRewriteOutput &output) {
    bool replaced = false;
    VLIBILineReader reader;
    // A null input, which createWhenMissing allows, skips the reading and leads straight to the
    // append below.
    while (input != nullptr && reader.next(input)) {
      std::string_view line = reader.line();
      if (!VLIBIIsCommentLine(line)) {
        VLIBIKeyLine parts = VLIBISplitKeyLine(line);
        if (parts.key == key) {
          // The first line of the key takes the new value, written with
          // the key as the file had it; later lines of the key go.
          if (!replaced && !output.write(VLIBIFormatKeyLine(format, parts.keyAsWritten, value))) return -1;
          replaced = true;
          continue;
        }
      }
      if (!output.write(line)) return -1;
    }
    if (reader.failed()) {
      VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
      return -1;
    }
    // The append happens only when no line of the key was met.
    if (!replaced && !(output.endOpenLine() && output.write(VLIBIFormatKeyLine(format, key, value)))) return -1;
    return 1;
  });
  // Any non-positive rewrite result is reported as -1.
  return result > 0 ? 1 : -1;
}
