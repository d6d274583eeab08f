#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "key_line.h"
#include "line_reader.h"
#include "vlib/error.h"
#include "vlib/file.h"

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
  bool useLast = (flags & OP_FIND_LAST) != 0;
  std::optional<std::string> value;
  VLIBILineReader reader;
  while (reader.next(input)) {
    if (VLIBIIsCommentLine(reader.line())) continue;
    VLIBIKeyLine parts = VLIBISplitKeyLine(reader.line());
    if (parts.key != key) continue;
    // A key line with nothing after its "=" holds no value.
    bool hasValue = parts.valuePart.has_value() && !parts.valuePart->empty();
    if (hasValue) value = std::string(VLIBITrimValue(*parts.valuePart));
    if (!useLast) break;
  }
  bool readFailed = reader.failed();
  std::fclose(input);
  if (readFailed) {
    VLIBErrSet(VLIB_ERR_READ, "file_get_key_value", __LINE__);
    return -1;
  }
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
