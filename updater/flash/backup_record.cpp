#include "backup_record.h"

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <optional>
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

// The manifest's text, or nothing when it cannot be read (logged).
std::optional<std::string> ManifestText(void) {
  FlashDescriptor manifest(RecordPath(kBackupManifest).c_str(), O_RDONLY);
  if (!manifest.open()) {
    syslog(LOG_ERR, "%s(%d): no record of the saved partitions in [%s]", __func__, __LINE__,
           UPDTWorkFolderPath().c_str());
    return std::nullopt;
  }
  std::string text;
  std::vector<char> chunk(4096);
  for (ssize_t got; (got = UPDTReadUpTo(manifest.fd(), chunk.data(), chunk.size())) != 0;) {
    if (got < 0) {
      syslog(LOG_ERR, "%s(%d): the record of the saved partitions cannot be read", __func__, __LINE__);
      return std::nullopt;
    }
    text.append(chunk.data(), static_cast<size_t>(got));
  }
  return text;
}

// The manifest's records by partition name. false when there is none or it
// does not read as a manifest (logged).
bool ReadManifest(bool dataLengthsWrittenBack, std::map<std::string, SavedCopyRecord> &records) {
  std::optional<std::string> text = ManifestText();
  if (!text) return false;
  std::string fault;
  if (!UPDTParseManifest(*text, dataLengthsWrittenBack, records, &fault)) {
    syslog(LOG_ERR, "%s(%d): the record of the saved partitions is refused: %s", __func__, __LINE__, fault.c_str());
    return false;
  }
  return true;
}

// The record of name, for a restore that writes data lengths back, with a
// data length past its copy taken as the copy's length (logged). The reader
// let such a length through only from a manifest whose check line shows
// that our own writer wrote it: then the chip's table gave the partition
// more than it holds, and the whole copy is everything the partition held.
SavedCopyRecord WithinItsCopy(const std::string &name, SavedCopyRecord record, bool dataLengthsWrittenBack) {
  if (!dataLengthsWrittenBack || record.dataLength <= record.length) return record;
  syslog(LOG_ERR,
         "%s(%d): the record of the saved partitions gives [%s] a data length of 0x%08llX past its copy of "
         "0x%08llX bytes; the copy's length is taken",
         "UPDTBackupVouchesFor", __LINE__, name.c_str(), static_cast<unsigned long long>(record.dataLength),
         static_cast<unsigned long long>(record.length));
  record.dataLength = record.length;
  return record;
}

// 1 when the manifest vouches for the copy of every partition of names, with
// their records in *vouched when it is not null; else 0 (logged).
int Vouches(const std::vector<std::string> &names, bool dataLengthsWrittenBack, std::vector<SavedCopyRecord> *vouched) {
  std::map<std::string, SavedCopyRecord> records;
  if (!ReadManifest(dataLengthsWrittenBack, records)) return 0;
  if (vouched != nullptr) vouched->clear();
  for (const std::string &name : names) {
    auto record = records.find(name);
    if (record == records.end()) {
      syslog(LOG_ERR, "%s(%d): the manifest has no record of the saved copy of [%s]", "UPDTBackupVouchesFor", __LINE__,
             name.c_str());
      return 0;
    }
    int64_t length = 0;
    uint32_t checksum = 0;
    if (!MeasureCopy(UPDTSavedCopyPath(name.c_str()), &length, &checksum) || length != record->second.length ||
        checksum != record->second.checksum) {
      syslog(LOG_ERR, "%s(%d): the saved copy of [%s] does not match its record", "UPDTBackupVouchesFor", __LINE__,
             name.c_str());
      return 0;
    }
    if (vouched != nullptr) vouched->push_back(WithinItsCopy(name, record->second, dataLengthsWrittenBack));
  }
  return 1;
}

}  // namespace

int UPDTWriteBackupManifest(const FISEntry *entries, int count) {
  std::vector<ManifestLine> lines;
  for (int k = 0; k < count; ++k) {
    std::string name = UPDTEntryName(entries[k]);
    const char *device = SzUPDTGetDeviceByName(name.c_str());
    std::string copy = UPDTSavedCopyPath(name.c_str());
    SavedCopyRecord record;
    if (device == nullptr || !SyncPath(copy, 0) ||
        UPDTCompareSavedCopy(__func__, copy, device, &record.length, &record.checksum) != 0) {
      syslog(LOG_ERR, "%s(%d): the saved copy of [%s] cannot be trusted", __func__, __LINE__, name.c_str());
      return -1;
    }
    record.dataLength = entries[k].data_length;
    lines.push_back({name, record});
  }
  return WriteDurably(kBackupManifest, UPDTManifestText(lines)) ? 0 : -1;
}

int UPDTBackupVouchesFor(const std::vector<std::string> &names) { return Vouches(names, false, nullptr); }

int UPDTBackupVouchesForDataLengths(const std::vector<std::string> &names, std::vector<SavedCopyRecord> &vouched) {
  return Vouches(names, true, &vouched);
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
