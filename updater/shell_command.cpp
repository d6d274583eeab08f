/*
 * Formats a command line and refuses it whole when it would not fit.
 */
#include "shell_command.h"

#include <syslog.h>

#include <cstdarg>
#include <cstdio>

int UPDTFormatCommand(char *buffer, std::size_t size, const char *format, ...) {
  if (buffer == nullptr || size == 0) return -1;
  std::va_list arguments;
  va_start(arguments, format);
  int length = std::vsnprintf(buffer, size, format, arguments);
  va_end(arguments);
  // vsnprintf returns the length needed; a length equal to size means the terminator did not fit,
  // e.g. 256 for a 256-byte buffer.
  if (length < 0 || static_cast<std::size_t>(length) >= size) {
    syslog(LOG_ERR, "%s(%d): command of %d bytes does not fit %zu, not run", __func__, __LINE__, length, size);
    buffer[0] = '\0';
    return -1;
  }
  return 0;
}
