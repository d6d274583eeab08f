// The reading of a backup-set file of either kind, any bytes: at most one
// record per counted section, each named (no line break in the name), and
// everything freed again; a failed read hands back no array.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backup_conf_internal.h"
#include "velt/backup.h"

namespace {

bool Named(const char *name) { return name != nullptr && name[0] != '\0' && std::strpbrk(name, "\r\n") == nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  int kind = data[0] % 2 == 0 ? BACKUP_TYPE_NETBKP : BACKUP_TYPE_LOCALBKP;
  int file = memfd_create("backup_sets", MFD_CLOEXEC);
  if (file < 0 || write(file, data + 1, size - 1) != static_cast<ssize_t>(size - 1)) std::abort();
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", file);
  int sections = VELTBackupConfSectionCount(path);
  void *stale[1] = {};
  void **records = stale;  // the read must replace it
  int count = BackupIReadSets(path, kind, &records);
  close(file);
  if (count <= 0) {
    if (records != nullptr) std::abort();
    return 0;
  }
  if (count > sections || records == nullptr) std::abort();
  for (int i = 0; i < count; ++i) {
    const char *name = kind == BACKUP_TYPE_NETBKP ? static_cast<VELTNETBKPCONF *>(records[i])->set_name
                                                  : static_cast<VELTLOCALBKPCONF *>(records[i])->set_name;
    if (!Named(name)) std::abort();
  }
  VELTBackupConfFreeAll(records, count, kind);
  return 0;
}
