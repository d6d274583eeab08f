#include "update_message.h"

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include "tmp_file.h"
#include "vlib/file.h"

namespace {

// Makes sure a regular file of ours is in place before the key writer opens
// it by name. Once it is, the sticky "/tmp" keeps others from swapping it.
bool MessageFileIsSafe() {
  int fd = UPDTOpenTmpFile(kMessageFile, O_RDONLY);
  if (fd < 0) return false;
  close(fd);
  return true;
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
