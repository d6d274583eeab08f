/*
 * Writes the store's local users back to the passwd, shadow, settings and Samba text files. Dump
 * opens a temporary file for each, writes a settings header holding the current uid counter, walks
 * the uid store in order, and copies each user's records as checked single lines. It then flushes,
 * syncs and closes every file. VELTUserDBDump runs it only on a complete store, renames the
 * temporary files over the real ones on success or removes them on failure, stamps the sync times
 * and syncs the stores, and only after that ends the store change.
 */
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bdb_internal.h"
#include "user_store_internal.h"
#include "velt/store.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// Indexes both files_ and the target paths; kDumpFiles is their count.
enum DumpFile { kPasswd, kShadow, kSettings, kSamba, kDumpFiles };

// A record fit to become one line of its file: no line break, and the
// file's field count.
bool IsWholeLine(const char *value, int fields) {
  if (strpbrk(value, "\r\n") != nullptr) return false;
  int colons = 0;
  for (const char *c = value; *c != '\0'; ++c) colons += *c == ':';
  // A record of n fields holds exactly n-1 colons; a 7-field passwd line needs 6.
  return colons + 1 == fields;
}

// Owns the temporary FILEs and the key, value and record buffers that the store calls reuse and
// reallocate. The destructor frees those buffers and closes any file still open, so any early
// return from Run leaves nothing open.
class Dump {
 public:
  explicit Dump(VELTUSERDB *handle) : handle_(handle) {}
  ~Dump() {
    free(key_);
    free(value_);
    free(record_);
    for (FILE *file : files_)
      if (file != nullptr) fclose(file);
  }

  int Run() {
    const char *targets[kDumpFiles] = {VELT_PASSWD_FILE, VELT_SHADOW_FILE, VELT_USER_CONF_FILE, VELT_SMBPASSWD_FILE};
    for (int i = 0; i < kDumpFiles; ++i) {
      // The second flag is true only for the shadow and Samba files, the two that hold password
      // hashes.
      files_[i] = VELTStoreTmpFileOpen(targets[i], i == kShadow || i == kSamba);
      if (files_[i] == nullptr) {
        syslog(LOG_ERR, "%s:%d fail to open file[%s]", kSource, __LINE__, targets[i]);
        return -1;
      }
    }
    int current = 0;
    if (VELTBDbGet(handle_->pPWDUID, VELT_BDB_KEY_CURRENT_UID, VELT_BDB_KEY_CURRENT_UID_LENGTH, &record_, &size_) !=
        0) {
      syslog(LOG_ERR, "%s:%d VELTBDbGet() failed, velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
      return -1;
    }
    // The current-uid record is read as a raw int from the buffer's first bytes and written into
    // the header as "#$tag$number$".
    memcpy(&current, record_, sizeof current);
    fprintf(files_[kSettings], "#$%s$%d$\n%s\n", kUserIndexTag, current, kUserConfComment);
    if (WriteUsers() != 0) return -1;
    // Files are flushed, fsynced and closed one by one. The pointer is cleared before fclose's
    // result is checked, so the destructor never closes the same file twice.
    for (FILE *&file : files_) {
      if (fflush(file) != 0) {
        syslog(LOG_ERR, "%s:%d fflush failed!! errno=%d/%m", kSource, __LINE__, errno);
        // ENOSPC maps to a no-space error; any other flush failure maps to a write error.
        VLIBErrSet(errno == ENOSPC ? VLIB_ERR_NO_SPACE : VLIB_ERR_WRITE, kSource, __LINE__);
        return -1;
      }
      if (fsync(fileno(file)) != 0) {
        syslog(LOG_ERR, "%s:%d fsync() failed!! errno=%d/%m", kSource, __LINE__, errno);
        VLIBErrSet(VLIB_ERR_WRITE, kSource, __LINE__);
        return -1;
      }
      int closed = fclose(file);
      file = nullptr;
      if (closed != 0) {
        VLIBErrSet(VLIB_ERR_WRITE, kSource, __LINE__);
        return -1;
      }
    }
    return 0;
  }

 private:
  // Every local user in ascending uid order, once per name.
  int WriteUsers() {
    if (VELTBDbCursorSetType(handle_->pPWDUID, VELT_BDB_FIRST) != 0) {
      syslog(LOG_ERR, "%s:%d VELTBDbCursorSetType() failed, velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
      return -1;
    }
    while (VELTBDbCursorGet(handle_->pPWDUID, 1, &key_, &keySize_, &value_, &valueSize_) == 0) {
      // The cursor is moved to NEXT before the record is used, so a continue still advances.
      VELTBDbCursorSetType(handle_->pPWDUID, VELT_BDB_NEXT);
      const char *name = static_cast<const char *>(value_);
      // The value is the user's name key and must end with its NUL inside valueSize.
      if (valueSize_ <= 0 || name[valueSize_ - 1] != '\0') {
        VLIBErrSet(VLIB_ERR_PARSE, kSource, __LINE__);
        return -1;
      }
      // Domain users, whose keys hold a backslash, are kept out of the local files.
      if (strchr(name, '\\') != nullptr) continue;
      // Field counts are passwd 7, shadow 9, settings 3 and Samba 7. Passwd and shadow records
      // must exist; settings and Samba records may be absent.
      if (WriteRecord(handle_->pPWDName, name, kPasswd, 7, true) != 0 ||
          WriteRecord(handle_->pPWDShadow, name, kShadow, 9, true) != 0 ||
          WriteRecord(handle_->pPWDVeltser, name, kSettings, 3, false) != 0 ||
          WriteRecord(handle_->pPWDSMB, name, kSamba, 7, false) != 0)
        return -1;
    }
    // The loop ends on any cursor failure; only end-of-records counts as a finished walk.
    if (VLIBErrGet() != VLIB_ERR_END_OF_RECORDS) {
      syslog(LOG_ERR, "%s:%d VELTBDbCursorGet() failed! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
      return -1;
    }
    return 0;
  }

  int WriteRecord(VELTBDB *store, const char *name, DumpFile file, int fields, bool required) {
    int nameLength = static_cast<int>(strlen(name)) + 1;
    // Users without a settings or Samba record are written without it.
    int stored = required ? (VELTBDbGet(store, name, nameLength, &record_, &size_) == 0 ? 1 : -1)
                          : BDbGetIfStored(store, name, nameLength, &record_, &size_);
    // A required read maps to 1 or -1, while BDbGetIfStored gives 0 when the record is absent, in
    // which case the user is simply left out of that file.
    if (stored == 0) return 0;
    if (stored < 0) {
      syslog(LOG_ERR, "%s:%d VELTBDbGet(%s) [%s] failed. velterr=0x%04X", kSource, __LINE__,
             file == kPasswd ? "pUserDb->pPWDName" : "pUserDb->pPWDShadow", name, VLIBErrGet());
      return -1;
    }
    const char *line = static_cast<const char *>(record_);
    // Same checks as for names: a NUL inside size_, then no line break and the file's field count.
    if (size_ <= 0 || line[size_ - 1] != '\0' || !IsWholeLine(line, fields)) {
      syslog(LOG_ERR, "%s:%d record of [%s] is not one line of %d fields", kSource, __LINE__, name, fields);
      VLIBErrSet(VLIB_ERR_PARSE, kSource, __LINE__);
      return -1;
    }
    fputs(line, files_[file]);
    fputc('\n', files_[file]);
    return 0;
  }

  VELTUSERDB *handle_;
  FILE *files_[kDumpFiles] = {};
  void *key_ = nullptr, *value_ = nullptr, *record_ = nullptr;
  int keySize_ = 0, valueSize_ = 0, size_ = 0;
};

}  // namespace

int VELTUserDBDump(VELTUSERDB *handle) {
  if (handle == nullptr || handle->pPWDName == nullptr || handle->pPWDUID == nullptr || handle->pPWDShadow == nullptr ||
      handle->pPWDVeltser == nullptr || handle->pPWDSMB == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // A store whose build did not finish would write half the users. (The
  // change this process has begun is what the dump is for.)
  if (!UserStoreIsComplete(handle)) {
    syslog(LOG_ERR, "%s:%d the user store is incomplete, not dumped", kSource, __LINE__);
    VLIBErrSet(VLIB_ERR_STORE, kSource, __LINE__);
    return -1;
  }
  // The temporary Dump is destroyed at the end of this statement, closing any file Run left open
  // before the temporary files are removed.
  int written = Dump(handle).Run();
  if (written != 0) {
    // The dump's error code is saved so that removing the files cannot replace it.
    VLIBERRCODE code = VLIBErrGet();
    VELTUserRemoveTmpFiles();
    VLIBErrSetCode(code);
    return -1;
  }
  // Temporary files are renamed over the real ones first; leftovers are removed afterwards.
  if (VELTUserRenameTmpFiles() != 0 || VELTUserRemoveTmpFiles() != 0) return -1;
  if (UserDbConfSyncTimeSet(handle) != 0) {
    syslog(LOG_ERR, "%s:%d UserDbConfSyncTimeSet() failed! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  // Every file is written out before the change counts as ended.
  return UserStoreSyncAll(handle) == 0 && VELTStoreChangeEnd(handle->pPWDName) == 0 ? 0 : -1;
}
