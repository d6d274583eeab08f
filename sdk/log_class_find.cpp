/*
 * Maps a log class number from 1 to 8 to its settings keys, default file and default maximum size,
 * by its position in kClasses.
 */
#include "log_internal.h"

namespace {

constexpr LogIClass kClasses[] = {
    {"syslogfile", "syslogfilesize_MAX", "/var/log/veltsys.log", 131072},
    {"syslogfile", "syslogfilesize_MAX", "/var/log/veltman1.log", 131072},
    {"connlogfile", "connlogfilesize_MAX", "/var/log/veltconn.log", 65536},
    {nullptr, nullptr, nullptr, 0},
    {"bkplogfile", "bkplogfilesize_MAX", "/var/log/veltbackup.log", 65536},
    {"copylogfile", "copylogfilesize_MAX", "/var/log/veltcopy.log", 65536},
    {"netbkplogfile", "netbkplogfilesize_MAX", "/var/log/veltnetbkp.log", 65536},
    {"surlogfile", "surlogfilesize_MAX", "/var/log/veltsur.log", 65536},
};

}  // namespace

const LogIClass *LogIClassFind(int logClass) {
  // Class n is entry n-1; the empty fourth entry makes class 4 return null, like an out-of-range
  // class.
  if (logClass < 1 || logClass > 8 || kClasses[logClass - 1].pathKey == nullptr) return nullptr;
  return &kClasses[logClass - 1];
}
