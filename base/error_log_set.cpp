#include "vlib/error.h"

#include <unistd.h>
#include <cstdio>

constexpr const char *kSource = "error_log_set";

int VLIBErrorLogSet(const char *path, const char *message) {
  if (path == nullptr || message == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  std::FILE *log = std::fopen(path, "a+e");
  if (log == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  if (std::fputs(message, log) == EOF || std::fputc('\n', log) == EOF) {
    VLIBErrSet(VLIB_ERR_WRITE, kSource, __LINE__);
    std::fclose(log);
    return -1;
  }
  // A write that only fails when the buffer reaches the disk is still a
  // failed write, not a logged line.
  if (std::fflush(log) == EOF) {
    VLIBErrSet(VLIB_ERR_WRITE, kSource, __LINE__);
    std::fclose(log);
    return -1;
  }
  fsync(fileno(log));
  std::fclose(log);
  return 0;
}
