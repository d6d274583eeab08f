#include "backup_record.h"

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "checksum.h"
#include "fis_flash_internal.h"
#include "flash_plan.h"
#include "saved_copy.h"
#include "shell_command.h"
#include "update_execute.h"
#include "vlib/str.h"

namespace {

std::string RecordPath(const char *name) { return UPDTWorkFolderPath() + "/" + name; }

bool SyncPath(const std::string &path, int flags) {
  int fd = open(path.c_str(), flags | O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

bool WriteAll(int fd, const std::string &text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// text as the work folder's file name, whole or not at all.
bool WriteDurably(const char *name, const std::string &text) {
  std::string path = RecordPath(name);
  std::string temporary = RecordPath((std::string(".") + name + ".new").c_str());
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool written = fd >= 0 && WriteAll(fd, text) && fsync(fd) == 0;
  if (fd >= 0 && close(fd) != 0) written = false;
  written = written && rename(temporary.c_str(), path.c_str()) == 0 && SyncPath(UPDTWorkFolderPath(), O_DIRECTORY);
  if (!written) {
    syslog(LOG_ERR, "%s(%d): cannot write [%s], errno = %d", "UPDTBackup", __LINE__, path.c_str(), errno);
    unlink(temporary.c_str());
  }
  return written;
}

// The copy's length and CRC-32 as read from the file alone.
bool MeasureCopy(const std::string &copy, int64_t *length, uint32_t *checksum) {
  FlashDescriptor saved(copy.c_str(), O_RDONLY);
  if (!saved.open()) return false;
  std::vector<char> chunk(65536);
  *length = 0;
  *checksum = 0;
  for (;;) {
    ssize_t got = UPDTReadUpTo(saved.fd(), chunk.data(), chunk.size());
    if (got < 0) return false;
    if (got == 0) return true;
    *checksum = UPDTCrc32(*checksum, chunk.data(), static_cast<size_t>(got));
    *length += got;
  }
}

// The manifest's first line since it records data lengths; a manifest
// without it has lines of length, CRC-32 and name only.
constexpr const char *kManifestHeader = "# length crc-32 data-length name\n";

// One line of the manifest into name and record. false when it does not
// read as a line of its form.
bool ParseManifestLine(const char *line, bool withDataLength, std::string &name, SavedCopyRecord &record) {
  char text[sizeof(FISEntry{}.name) + 1] = {};
  uint32_t dataLength = 0;
  bool parsed = withDataLength ? std::sscanf(line, "%" SCNd64 " %" SCNx32 " %" SCNx32 " %16[^\n]", &record.length,
                                             &record.checksum, &dataLength, text) == 4
                               : std::sscanf(line, "%" SCNd64 " %" SCNx32 " %16[^\n]", &record.length, &record.checksum,
                                             text) == 3;
  if (withDataLength) record.dataLength = dataLength;
  name = text;
  return parsed;
}

// The manifest's records by partition name. false when there is none or a
// line of it cannot be read (logged).
bool ReadManifest(std::map<std::string, SavedCopyRecord> &records) {
  std::FILE *file = std::fopen(RecordPath(kBackupManifest).c_str(), "re");
  if (file == nullptr) {
    syslog(LOG_ERR, "%s(%d): no record of the saved partitions in [%s]", __func__, __LINE__,
           UPDTWorkFolderPath().c_str());
    return false;
  }
  bool readable = true;
  bool withDataLength = false;
  char line[128];
  for (bool first = true; readable && std::fgets(line, sizeof line, file) != nullptr; first = false) {
    if (first && std::strcmp(line, kManifestHeader) == 0) {
      withDataLength = true;
      continue;
    }
    SavedCopyRecord record;
    std::string name;
    readable = ParseManifestLine(line, withDataLength, name, record);
    if (readable) records[name] = record;
  }
  std::fclose(file);
  if (!readable) syslog(LOG_ERR, "%s(%d): the record of the saved partitions cannot be read", __func__, __LINE__);
  return readable;
}

}  // namespace

int UPDTWriteBackupManifest(const FISEntry *entries, int count) {
  std::string manifest = kManifestHeader;
  for (int k = 0; k < count; ++k) {
    std::string name = UPDTEntryName(entries[k]);
    const char *device = SzUPDTGetDeviceByName(name.c_str());
    std::string copy = UPDTSavedCopyPath(name.c_str());
    int64_t length = 0;
    uint32_t checksum = 0;
    if (device == nullptr || !SyncPath(copy, 0) ||
        UPDTCompareSavedCopy(__func__, copy, device, &length, &checksum) != 0) {
      syslog(LOG_ERR, "%s(%d): the saved copy of [%s] cannot be trusted", __func__, __LINE__, name.c_str());
      return -1;
    }
    char line[64];
    std::snprintf(line, sizeof line, "%" PRId64 " %08" PRIx32 " %08" PRIx32 " ", length, checksum,
                  entries[k].data_length);
    manifest += line + name + "\n";
  }
  return WriteDurably(kBackupManifest, manifest) ? 0 : -1;
}

int UPDTBackupVouchesFor(const std::vector<std::string> &names, std::vector<SavedCopyRecord> *vouched) {
  std::map<std::string, SavedCopyRecord> records;
  if (!ReadManifest(records)) return 0;
  if (vouched != nullptr) vouched->clear();
  for (const std::string &name : names) {
    auto record = records.find(name);
    if (record == records.end()) {
      syslog(LOG_ERR, "%s(%d): the manifest has no record of the saved copy of [%s]", __func__, __LINE__, name.c_str());
      return 0;
    }
    int64_t length = 0;
    uint32_t checksum = 0;
    if (!MeasureCopy(UPDTSavedCopyPath(name.c_str()), &length, &checksum) || length != record->second.length ||
        checksum != record->second.checksum) {
      syslog(LOG_ERR, "%s(%d): the saved copy of [%s] does not match its record", __func__, __LINE__, name.c_str());
      return 0;
    }
    if (vouched != nullptr) vouched->push_back(record->second);
  }
  return 1;
}

int UPDTMarkFlashingBegun(void) { return WriteDurably(kFlashingMark, "flash writing began\n") ? 0 : -1; }

int UPDTFlashingBegun(void) { return access(RecordPath(kFlashingMark).c_str(), F_OK) == 0 ? 1 : 0; }

int UPDTClearFlashingMark(void) {
  if (unlink(RecordPath(kFlashingMark).c_str()) != 0 && errno != ENOENT) {
    syslog(LOG_ERR, "%s(%d): cannot remove the flashing mark, errno = %d", __func__, __LINE__, errno);
    return -1;
  }
  SyncPath(UPDTWorkFolderPath(), O_DIRECTORY);
  return 0;
}

int UPDTRemoveWorkFolder(void) {
  if (UPDTClearFlashingMark() != 0) return -1;
  char command[kShellCommandSize];
  if (UPDTFormatCommand(command, sizeof command, "/bin/rm -rf %s", ShellQuoted(UPDTWorkFolderPath()).c_str()) != 0)
    return -1;
  syslog(LOG_ERR, "szCmd=[%s]", command);
  return UPDTExecute(command);
}
