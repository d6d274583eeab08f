/*
 * Creates the log settings file with a default path and a 65536-byte maximum for each of the seven
 * named logs. The text goes to a uniquely named temporary beside VELT_LOG_CONF and is flushed and
 * synced. It is renamed over the settings only when every step worked; otherwise the temporary is
 * removed and -1 returned.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "velt/log.h"
#include "vlib/error.h"

constexpr const char *kSource = "log_set_log_conf";

namespace {

constexpr const char *kDefaults[][2] = {
    {"syslogfile", "/var/log/veltsys.log"},   {"manlogfile", "/var/log/veltman1.log"},
    {"connlogfile", "/var/log/veltconn.log"}, {"bkplogfile", "/var/log/veltbackup.log"},
    {"copylogfile", "/var/log/veltcopy.log"}, {"netbkplogfile", "/var/log/veltnetbkp.log"},
    {"surlogfile", "/var/log/veltsur.log"},
};

bool WriteDefaults(std::FILE *file) {
  for (const auto &entry : kDefaults) {
    std::string_view key = entry[0];
    // Dropping "file" turns, for example, "syslogfile" into "syslog", giving the size key
    // "syslogfilesize_MAX".
    key.remove_suffix(4);  // "file"
    if (std::fprintf(file, "%s\t=\t\"%s\"\n", entry[0], entry[1]) < 0 ||
        std::fprintf(file, "%.*sfilesize_MAX\t=\t\"%d\"\n", static_cast<int>(key.size()), key.data(), 65536) < 0)
      return false;
  }
  return std::fflush(file) == 0 && fsync(fileno(file)) == 0;
}

}  // namespace

int VELTLogSetLogConf(void) {
  // Written beside the settings and renamed over them, so readers never see
  // a half-written file; readable by everyone whatever the umask.
  char temporary[64];
  std::snprintf(temporary, sizeof temporary, "%s.XXXXXX", VELT_LOG_CONF);
  int fd = mkostemp(temporary, O_CLOEXEC);
  if (fd < 0) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  std::FILE *file = fdopen(fd, "w");
  if (file == nullptr) {
    close(fd);
    unlink(temporary);
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  bool written = fchmod(fd, 0644) == 0 && WriteDefaults(file);
  // fclose runs even after a failed write, so the stream and its descriptor are always released.
  written = std::fclose(file) == 0 && written && rename(temporary, VELT_LOG_CONF) == 0;
  if (!written) {
    unlink(temporary);
    return -1;
  }
  return 0;
}
