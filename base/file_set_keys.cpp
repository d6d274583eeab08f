#include <syslog.h>

#include <string>

#include "key_line.h"
#include "line_reader.h"
#include "vlib/rewrite.h"
#include "section_rules.h"
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/section.h"
#include "vlib/szhash.h"

constexpr const char *kSource = "file_set_keys";

namespace {

// The key of a line as the many-key writer sees it: the whole line trimmed,
// then the text before its first "=", trimmed. Empty for comment lines and
// lines without a key.
std::string_view KeyOfLine(std::string_view line) {
  std::string_view trimmed = VLIBITrimValue(line);
  size_t equals = trimmed.find('=');
  if (VLIBIIsCommentLine(trimmed) || equals == std::string_view::npos) return {};
  return VLIBITrimValue(trimmed.substr(0, equals));
}

// Writes key's line with format, or drops it, when one of the hashes holds
// the key, and takes the key out of that hash. Returns 1 when the line was
// handled, 0 when it is to be copied, -1 on a write failure.
int MoveKeyLine(const std::string &key, VLIBSZHASH *setKeys, VLIBSZHASH *removeKeys, const char *format,
                VLIBIRewriteOutput &output) {
  if (removeKeys != nullptr && SzVLIBSzHashGetValue(removeKeys, key.c_str()) != nullptr) {
    SzVLIBSzHashRemoveKey(removeKeys, key.c_str());
    return 1;
  }
  const char *value = SzVLIBSzHashGetValue(setKeys, key.c_str());
  if (value == nullptr) return 0;
  if (!output.write(VLIBIFormatKeyLine(format, key, value))) {
    syslog(LOG_ERR, "%s:%d VLIBILineKeyMoveHash2File() failed! szKey=%s, szFormat=%s", kSource, __LINE__, key.c_str(),
           format);
    return -1;
  }
  SzVLIBSzHashRemoveKey(setKeys, key.c_str());
  return 1;
}

}  // namespace

int VLIBFileSetKeys(const char *file, VLIBSZHASH *setKeys, VLIBSZHASH *removeKeys, const char *format) {
  if (file == nullptr || setKeys == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (format == nullptr) format = VLIB_KEY_VALUE_FORMAT;
  if (!VLIBIHashWritable(setKeys, format, kSource, __LINE__)) return -1;

  VLIBIRewriteRequest request{.path = file, .createWhenMissing = true, .createMode = 0644};
  return VLIBIRewriteFile(request, [&](std::FILE *input, VLIBIRewriteOutput &output) {
    int changed = 0;
    VLIBILineReader reader;
    std::string key;
    while (input != nullptr && reader.next(input)) {
      key = KeyOfLine(reader.line());
      int moved = key.empty() ? 0 : MoveKeyLine(key, setKeys, removeKeys, format, output);
      if (moved < 0) return -1;
      if (moved == 0 && !output.write(reader.line())) return -1;
      changed += moved;
    }
    if (reader.failed()) {
      VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
      return -1;
    }
    // Keys not met in the file are appended, in the hash's slot order.
    for (int slot = 0; slot < setKeys->slots; ++slot) {
      const char *newKey = VLIBSzHashSlotKey(setKeys, slot);
      if (newKey == nullptr || *newKey == '\0') continue;
      std::string line = VLIBIFormatKeyLine(format, newKey, VLIBSzHashSlotValue(setKeys, slot));
      if (!output.endOpenLine() || !output.write(line)) return -1;
      ++changed;
    }
    return changed;
  });
}
