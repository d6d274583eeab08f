/*
 * Writes the group store back to its text files. The group file and the description file are each
 * written to a temporary file, which is then renamed over its target. Dump holds the open
 * temporary files, the name and description records loaded into hashes, and the read buffers, and
 * frees all of them in its destructor whatever Run returns. VELTGroupDBDump refuses an incomplete
 * store and removes the temporaries on failure. After renaming it sets the sync stamps, syncs
 * every store and ends the change.
 */
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "group_store_internal.h"
#include "velt/store.h"
#include "vlib/error.h"
#include "vlib/szhash.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

enum DumpFile { kGroup, kDesc, kDumpFiles };

class Dump {
 public:
  explicit Dump(VELTGROUPDB *handle) : handle_(handle) {}
  // Runs on every path out of Run, so an early return leaves no file open and no buffer unfreed;
  // files already closed in Run are null here.
  ~Dump() {
    free(key_);
    free(value_);
    VLIBSzHashFree(names_);
    VLIBSzHashFree(descriptions_);
    for (FILE *file : files_)
      if (file != nullptr) fclose(file);
  }

  int Run() {
    const char *targets[kDumpFiles][2] = {{VELT_GROUP_FILE, VELT_GROUP_TMP_FILE},
                                          {VELT_GROUP_DESC_FILE, VELT_GROUP_DESC_TMP_FILE}};
    for (int i = 0; i < kDumpFiles; ++i) {
      files_[i] = VELTStoreTmpFileOpenAt(targets[i][0], targets[i][1], 0);
      if (files_[i] == nullptr) {
        syslog(LOG_ERR, "%s:%d Fail to open file[%s]", kSource, __LINE__, targets[i][1]);
        return -1;
      }
    }
    names_ = VLIBSzHashAlloc(VLIB_SZHASH_MIN_HEAP);
    descriptions_ = VLIBSzHashAlloc(VLIB_SZHASH_MIN_HEAP);
    if (names_ == nullptr || descriptions_ == nullptr) {
      VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
      return -1;
    }
    // A store without groups, or without descriptions, dumps as such.
    if (!LoadHash(handle_->pGRPName, &names_) || !LoadHash(handle_->pGRPDesc, &descriptions_)) return -1;
    int current = 0;
    // The value must hold at least an int; memcpy copies it out without relying on the alignment
    // of the stored bytes.
    if (VELTBDbGet(handle_->pGRPGID, VELT_BDB_KEY_CURRENT_GID, VELT_BDB_KEY_CURRENT_GID_LENGTH, &value_, &valueSize_) !=
            0 ||
        valueSize_ < static_cast<int>(sizeof current)) {
      syslog(LOG_ERR, "%s:%d VELTBDbGet() failed, velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
      return -1;
    }
    memcpy(&current, value_, sizeof current);
    // The index line comes first: a current gid of 1005 writes "#$", the tag, then "$1005$".
    fprintf(files_[kGroup], "#$%s$%d$\n", kGroupIndexTag, current);
    if (WriteGroups() != 0) return -1;
    // Taken by reference so each closed file is set to null and is not closed again by the
    // destructor.
    for (FILE *&file : files_) {
      // Each file reaches the disk before it replaces its target.
      if (fflush(file) != 0 || fsync(fileno(file)) != 0) {
        syslog(LOG_ERR, "%s:%d fflush() failed!! errno=%d/%m", kSource, __LINE__, errno);
        VLIBErrSet(errno == ENOSPC ? VLIB_ERR_NO_SPACE : VLIB_ERR_WRITE, kSource, __LINE__);
        return -1;
      }
      int closed = fclose(file);
      file = nullptr;
      if (closed != 0) {
        VLIBErrSet(errno == ENOSPC ? VLIB_ERR_NO_SPACE : VLIB_ERR_WRITE, kSource, __LINE__);
        return -1;
      }
    }
    return 0;
  }

 private:
  static bool LoadHash(VELTBDB *store, VLIBSZHASH **hash) {
    return GroupDBToHash(store, hash) == 0 || VLIBErrGet() == VLIB_ERR_END_OF_RECORDS;
  }

  // Text with a carriage return or line feed would split into several lines of the text file, so
  // it is refused.
  static bool IsOneLine(const char *text) { return strpbrk(text, "\r\n") == nullptr; }

  // Every local group in ascending gid order, with its description.
  int WriteGroups() {
    VELTBDbCursorSetType(handle_->pGRPGID, VELT_BDB_FIRST);
    // Each gid record's value is a group key, which is looked up in names_. The cursor type turns
    // to next after the first read, so the walk goes on from there.
    while (VELTBDbCursorGet(handle_->pGRPGID, 1, &key_, &keySize_, &value_, &valueSize_) == 0) {
      VELTBDbCursorSetType(handle_->pGRPGID, VELT_BDB_NEXT);
      const char *name = static_cast<const char *>(value_);
      // A value that is empty or lacks a final null cannot serve as a string key, so it stops the
      // dump.
      if (valueSize_ <= 0 || name[valueSize_ - 1] != '\0') {
        VLIBErrSet(VLIB_ERR_PARSE, kSource, __LINE__);
        return -1;
      }
      // Domain groups are left out of the local file.
      if (strchr(name, '\\') != nullptr) continue;
      const char *text = SzVLIBSzHashGetValue(names_, name);
      // A gid record that names no group record means the stores disagree; the dump stops rather
      // than drop the group.
      if (text == nullptr) {
        syslog(LOG_ERR, "%s:%d SzVLIBSzHashGetValue(%s) failed", kSource, __LINE__, name);
        VLIBErrSet(VLIB_ERR_NOT_FOUND, kSource, __LINE__);
        return -1;
      }
      const char *description = SzVLIBSzHashGetValue(descriptions_, name);
      if (!IsOneLine(text) || (description != nullptr && !IsOneLine(description))) {
        VLIBErrSet(VLIB_ERR_PARSE, kSource, __LINE__);
        return -1;
      }
      fprintf(files_[kGroup], "%s\n", text);
      if (description != nullptr) fprintf(files_[kDesc], "%s\n", description);
    }
    // The loop ends on any cursor failure; only end of records means every record was read.
    if (VLIBErrGet() != VLIB_ERR_END_OF_RECORDS) {
      syslog(LOG_ERR, "%s:%d VELTBDbCursorGet() failed! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
      return -1;
    }
    return 0;
  }

  VELTGROUPDB *handle_;
  FILE *files_[kDumpFiles] = {};
  VLIBSZHASH *names_ = nullptr, *descriptions_ = nullptr;
  void *key_ = nullptr, *value_ = nullptr;
  int keySize_ = 0, valueSize_ = 0;
};

}  // namespace

int VELTGroupDBDump(VELTGROUPDB *handle) {
  if (handle == nullptr || handle->pGRPName == nullptr || handle->pGRPGID == nullptr || handle->pGRPDesc == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // A store whose build did not finish would write half the groups.
  if (!GroupStoreIsComplete(handle)) {
    syslog(LOG_ERR, "%s:%d the group store is incomplete, not dumped", kSource, __LINE__);
    VLIBErrSet(VLIB_ERR_STORE, kSource, __LINE__);
    return -1;
  }
  // The temporary Dump is destroyed at the end of this statement, which closes its files before
  // they are removed or renamed.
  if (Dump(handle).Run() != 0) {
    // Removing the temporaries may change the error code, so it is saved and set again.
    VLIBERRCODE code = VLIBErrGet();
    GROUPIRemoveTempFiles();
    VLIBErrSetCode(code);
    return -1;
  }
  if (GROUPIRenameTempFiles() != 0) {
    syslog(LOG_ERR, "%s:%d GROUPIRenameTempFiles() failed!! errno=%d/%m", kSource, __LINE__, errno);
    return -1;
  }
  if (GROUPIRemoveTempFiles() != 0) {
    syslog(LOG_ERR, "%s:%d GROUPIRemoveTempFiles() failed!! errno=%d/%m", kSource, __LINE__, errno);
    return -1;
  }
  if (GroupDbConfSyncTimeSet(handle) != 0) {
    syslog(LOG_ERR, "%s:%d GroupDbConfSyncTimeSet() failed! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  // Every file is written out before the change counts as ended.
  return GroupStoreSyncAll(handle) == 0 && VELTStoreChangeEnd(handle->pGRPName) == 0 ? 0 : -1;
}
