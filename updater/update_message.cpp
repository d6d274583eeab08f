#include "update_message.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>

#include "vlib/file.h"

namespace {

// The file lives in world-writable "/tmp": make sure what is there is our
// kind of file before the key writer opens it by name. Once it is a regular
// file of ours, the sticky "/tmp" keeps others from swapping it.
bool MessageFileIsSafe() {
  int fd = open(kMessageFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) fd = open(kMessageFile, O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat status;
  bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  close(fd);
  return regular;
}

}  // namespace

int UPDTSetExtraMessage(const char *text) {
  if (text == nullptr) return -1;
  if (!MessageFileIsSafe()) {
    syslog(LOG_ERR, "%s(%d): [%s] is not a regular file, message not written", __func__, __LINE__, kMessageFile);
    return -1;
  }
  return VLIBFileSetKeyValue(kMessageFile, kMessageKey, text, VLIB_QUOTED_KEY_VALUE_FORMAT);
}
