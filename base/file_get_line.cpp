/*
 * Copies the first line that VLIBFileLineMatch accepts, or with OP_FIND_LAST the last one, into
 * buffer without its line feed, returning its length plus one; 0 with not-found when none matches.
 */
#include <cstdio>
#include <cstring>

#include "line_reader.h"
#include "vlib/error.h"
#include "vlib/file.h"

constexpr const char *kSource = "file_get_line";

int VLIBFileGetLine(const char *file, const char *pattern, char *buffer, int size, int flags) {
  if (file == nullptr || pattern == nullptr || buffer == nullptr || size <= 0 || flags < 0) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  std::FILE *input = std::fopen(file, "re");
  if (input == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  int found = 0;  // length + 1 of the chosen line
  VLIBILineReader reader;
  while (reader.next(input)) {
    if (VLIBFileLineMatch(reader.data(), pattern, flags) != 1) continue;
    std::string_view line = reader.line();
    if (line.ends_with('\n')) line.remove_suffix(1);
    found = static_cast<int>(line.size()) + 1;
    // The buffer is cleared at each match, so a later match that does not fit leaves it all zeros
    // rather than keeping an earlier line.
    std::memset(buffer, 0, size);
    if (found <= size) std::memcpy(buffer, line.data(), line.size());
    if ((flags & OP_FIND_LAST) == 0) break;
  }
  bool readFailed = reader.failed();
  std::fclose(input);
  if (readFailed) {
    VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
    return -1;
  }
  if (found == 0) {
    VLIBErrSet(VLIB_ERR_NOT_FOUND, kSource, __LINE__);
    return 0;
  }
  // Checked only after reading, so that with OP_FIND_LAST only the chosen line is judged; a
  // 10-byte line needs size 11.
  if (found > size) {
    VLIBErrSet(VLIB_ERR_BUFFER_SIZE, kSource, __LINE__);
    return -1;
  }
  return found;
}
