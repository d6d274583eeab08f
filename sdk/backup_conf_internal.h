// Internal to the backup-set functions: reading keys into records and the
// write of one set shared by both kinds.
#pragma once

#include <sys/types.h>
#include <syslog.h>

#include <cstring>

#include "velt/backup.h"
#include "vlib/error.h"
#include "vlib/szhash.h"

// The line format of a set's keys.
inline constexpr const char *kBackupKeyFormat = "\t%s=\"%s\"\n";
// "dest_type" texts by value, 0 to 4.
inline constexpr const char *kBackupDestTypes[] = {"internal", "usb", "esata", "usbbkp", "esatabkp"};

// A heap copy of key's value, or of the empty text when it is absent;
// NULL when memory fails.
char *BackupIStrCopy(const VLIBSZHASH *keys, const char *key);
// The leading decimal number of key's value (0 for text that is none), or
// fallback when the key is absent.
int BackupIIntValue(const VLIBSZHASH *keys, const char *key, int fallback);

// Reads the sets of the file at path as records of kind (BACKUP_TYPE_NETBKP
// or BACKUP_TYPE_LOCALBKP), one per section the file counts: the number
// read with *records set (NULL for none), or -1 with *records NULL.
int BackupIReadSets(const char *path, int kind, void ***records);

struct BackupISetFile {
  const char *path;
  mode_t createMode;
  const char *source;  // for log lines and error records
};

// Loads the keys of section oldName (when not NULL or empty) into *keys:
// 1 when it exists with keys, 0 when the set is new, -1.
int BackupILoadSet(const BackupISetFile &file, const char *oldName, VLIBSZHASH **keys);
// Writes the set named newName from keys: appended when it is new (the
// file created when missing), else in place of oldName. A new name that
// another set has already is refused with the file unchanged. 0 or -1.
int BackupIWriteSet(const BackupISetFile &file, bool existing, const char *oldName, const char *newName,
                    VLIBSZHASH *keys);

// Writes one set of file: the keys of oldName loaded, putFields(&keys)
// setting the record's fields (false: failed), the set written as newName
// (NULL: refused). 0 or -1.
template <typename PutFields>
int BackupISetOne(const BackupISetFile &file, const char *oldName, const char *newName, PutFields putFields) {
  if (newName == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, file.source, __LINE__);
    return -1;
  }
  // The reader keeps VELT_BACKUP_SET_NAME_SIZE - 1 bytes of a name: a longer
  // one would read back as another set, and writing that back would add a
  // second section.
  if (std::strlen(newName) >= VELT_BACKUP_SET_NAME_SIZE) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, file.source, __LINE__);
    syslog(LOG_ERR, "%s:%d set name of %zu bytes is longer than %d", file.source, __LINE__, std::strlen(newName),
           VELT_BACKUP_SET_NAME_SIZE - 1);
    return -1;
  }
  VLIBSZHASH *keys = VLIBSzHashAlloc(1024);
  if (keys == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, file.source, __LINE__);
    return -1;
  }
  int existing = BackupILoadSet(file, oldName, &keys);
  int result = -1;
  if (existing >= 0 && putFields(&keys)) result = BackupIWriteSet(file, existing == 1, oldName, newName, keys);
  VLIBSzHashFree(keys);
  return result;
}
