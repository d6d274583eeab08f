#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "key_line.h"
#include "vlib/error.h"
#include "vlib/file.h"

namespace {

// Reads the rest of stream into text; false when reading failed before the
// end of the file.
bool ReadAll(std::FILE *stream, std::string &text) {
  struct stat status {};
  if (fstat(fileno(stream), &status) == 0 && status.st_size > 0) text.reserve(status.st_size);
  char chunk[8192];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, stream)) > 0;) text.append(chunk, got);
  return std::ferror(stream) == 0;
}

// Position of the first occurrence of key in text at or after from.
size_t FindText(std::string_view text, std::string_view key, size_t from) {
  if (from > text.size()) return std::string_view::npos;
  const void *found = memmem(text.data() + from, text.size() - from, key.data(), key.size());
  return found == nullptr ? std::string_view::npos : static_cast<const char *>(found) - text.data();
}

// The value of key in text: of its first key line, or with useLast of its
// last key line that has a value. Only the lines holding the key's text are
// looked at.
std::optional<std::string> FindValue(std::string_view text, std::string_view key, bool useLast) {
  std::optional<std::string> value;
  for (size_t at = FindText(text, key, 0); at < text.size(); at = FindText(text, key, at)) {
    size_t lineStart = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;  // npos + 1 is 0
    size_t lineEnd = text.find('\n', at);
    lineEnd = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
    std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    at = lineEnd;
    if (VLIBIIsCommentLine(line)) continue;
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
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, "file_get_key_value", __LINE__);
    return -1;
  }
  std::FILE *input = std::fopen(file, "re");
  if (input == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, "file_get_key_value", __LINE__);
    return -1;
  }
  std::string text;
  bool read = ReadAll(input, text);
  std::fclose(input);
  if (!read) {
    VLIBErrSet(VLIB_ERR_READ, "file_get_key_value", __LINE__);
    return -1;
  }
  std::optional<std::string> value = FindValue(text, key, (flags & OP_FIND_LAST) != 0);
  if (!value) {
    VLIBErrSet(VLIB_ERR_NOT_FOUND, "file_get_key_value", __LINE__);
    return 0;
  }
  int needed = static_cast<int>(value->size()) + 1;
  if (buffer == nullptr) return needed;
  if (size < needed) {
    VLIBErrSet(VLIB_ERR_BUFFER_SIZE, "file_get_key_value", __LINE__);
    return -1;
  }
  std::memcpy(buffer, value->c_str(), needed);
  return needed;
}
