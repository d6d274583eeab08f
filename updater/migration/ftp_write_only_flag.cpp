/*
 * Rewrites smb.conf under Samba's exclusive settings lock, line by line through ConvertLine. An
 * active "ftp write only" line holding "yes" becomes three "ftp disable" lines, and one without
 * "yes" is dropped. Every other line, comments included, is copied as it is.
 */
#include <syslog.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config_migration.h"
#include "vlib/error.h"
#include "vlib/lock.h"
#include "vlib/rewrite.h"

namespace {

constexpr const char *kSmbConf = "/usr/velt/etc/smb.conf";
constexpr int kLockSeconds = 5;

bool IsComment(const char *line) {
  line += std::strspn(line, " \t");
  return *line == '#' || *line == ';';
}

// One line of smb.conf as the new build reads it.
bool ConvertLine(const char *line, VLIBIRewriteOutput &output) {
  // The test matches substrings: "ftp write only = yes" gives three lines, while "ftp write only =
  // no" is dropped.
  if (IsComment(line) || std::strstr(line, "ftp write only") == nullptr) return output.write(line);
  if (std::strstr(line, "yes") == nullptr) return true;
  return output.write("\tftp disable list=yes\n") && output.write("\tftp disable modify=yes\n") &&
         output.write("\tftp disable download=yes\n");
}

}  // namespace

// Rewritten whole under Samba's settings lock: a failure leaves smb.conf
// as it was.
int ConvertFTPWriteOnlyFlag(void) {
  if (ErrVLIBFileLock(VLIB_LOCK_SMB | VLIB_LOCK_EXCLUSIVE, kLockSeconds) < 0) {
    syslog(LOG_ERR, "%s (%d) Failed to lock %s", "updater", __LINE__, kSmbConf);
    return -1;
  }
  int rewritten = VLIBIRewriteFile({.path = kSmbConf}, [](std::FILE *input, VLIBIRewriteOutput &output) {
    char *line = nullptr;
    size_t capacity = 0;
    bool written = true;
    while (written && getline(&line, &capacity, input) >= 0) written = ConvertLine(line, output);
    std::free(line);
    if (written && !std::ferror(input)) return 1;
    VLIBErrSet(VLIB_ERR_WRITE, "ftp_write_only_flag", __LINE__);
    return -1;
  });
  // errno is kept before unlocking, so the logged reason is the rewrite's, not the unlock's.
  int error = errno;
  VLIBFileUnlock(VLIB_LOCK_SMB);
  if (rewritten >= 0) return 0;
  syslog(LOG_ERR, "%s (%d) Failed to open %s (%s)", "updater", __LINE__, kSmbConf, std::strerror(error));
  return -1;
}
