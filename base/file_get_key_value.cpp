#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "block_line_reader.h"
#include "key_line.h"
#include "vlib/error.h"
#include "vlib/file.h"

constexpr const char *kSource = "file_get_key_value";

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A quick look at the start of line: false when its key text cannot be
// key. The key text starts after a leading "=", the blanks and, when the
// key is quoted, one double quote; only lines that pass are cut up.
bool MayHoldKey(std::string_view line, std::string_view key) {
  size_t at = !line.empty() && line.front() == '=' ? 1 : 0;
  while (at < line.size() && IsBlank(line[at])) ++at;
  std::string_view rest = line.substr(at);
  return rest.starts_with(key) || (rest.starts_with('"') && rest.substr(1).starts_with(key));
}

// The value of key in the file read by lines: of its first key line, or
// with useLast of its last key line that has a value.
std::optional<std::string> FindValue(VLIBIBlockLineReader &lines, std::string_view key, bool useLast) {
  std::optional<std::string> value;
  for (std::string_view line; lines.next(line);) {
    if (!MayHoldKey(line, key) || VLIBIIsCommentLine(line)) continue;
    VLIBIKeyLine parts = VLIBISplitKeyLine(line);
    if (parts.key != key) continue;
    // A key line with nothing after its "=" holds no value.
    if (parts.valuePart.has_value() && !parts.valuePart->empty()) value = std::string(VLIBITrimValue(*parts.valuePart));
    if (!useLast) break;
  }
  return value;
}

}  // namespace

int VLIBFileGetKeyValue(const char *file, const char *key, char *buffer, int size, int flags) {
  if (file == nullptr || key == nullptr || flags < 0 || size < 0 || (buffer == nullptr && size != 0)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  int descriptor = open(file, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  VLIBIBlockLineReader lines(descriptor);
  std::optional<std::string> value = FindValue(lines, key, (flags & OP_FIND_LAST) != 0);
  close(descriptor);
  if (lines.failed()) {
    VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
    return -1;
  }
  if (!value) {
    VLIBErrSet(VLIB_ERR_NOT_FOUND, kSource, __LINE__);
    return 0;
  }
  int needed = static_cast<int>(value->size()) + 1;
  if (buffer == nullptr) return needed;
  if (size < needed) {
    VLIBErrSet(VLIB_ERR_BUFFER_SIZE, kSource, __LINE__);
    return -1;
  }
  std::memcpy(buffer, value->c_str(), needed);
  return needed;
}
