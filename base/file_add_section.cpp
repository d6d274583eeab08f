#include <unistd.h>

#include <cstdio>

#include "line_reader.h"
#include "section_rules.h"
#include "vlib/error.h"
#include "vlib/section.h"
#include "vlib/szhash.h"

constexpr const char *kSource = "file_add_section";

int ErrVLIBFileAddSection(const char *file, const char *section, VLIBSZHASH *hash, const char *format) {
  if (file == nullptr || hash == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (!VLIBISectionNameWritable(section, kSource, __LINE__) || !VLIBIHashWritable(hash, format, kSource, __LINE__)) {
    return -1;
  }
  // A format the section writer refuses is refused before the line end
  // that may come first is written, so that the file stays as it was.
  if (!VLIBIKeyValueFormatCheck(format)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  std::FILE *stream = std::fopen(file, "r+e");
  if (stream == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  bool endsWithLineFeed = false;
  VLIBILineReader reader;
  while (reader.next(stream)) {
    std::string_view line = reader.line();
    if (VLIBFileMatchSection(line.data(), line.size(), section) == 1) {
      std::fclose(stream);
      return 0;
    }
    endsWithLineFeed = line.ends_with('\n');
  }
  if (reader.failed()) {
    std::fclose(stream);
    VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
    return -1;
  }
  // The section is appended in place; its header starts a line of its own.
  bool written = std::fseek(stream, 0, SEEK_END) == 0 && (endsWithLineFeed || std::fputc('\n', stream) != EOF);
  if (!written) VLIBErrSet(VLIB_ERR_WRITE, kSource, __LINE__);
  written = written && VLIBFileHash2File(stream, section, hash, format) == 0;
  bool synced = written && std::fflush(stream) == 0 && fsync(fileno(stream)) == 0;
  bool closed = std::fclose(stream) == 0;
  if (!written) return -1;
  if (!synced || !closed) {
    VLIBErrSet(VLIB_ERR_WRITE, kSource, __LINE__);
    return -1;
  }
  return 1;
}
