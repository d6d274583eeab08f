/*
 * Opens, checks, decides on, syncs and marks the three files of a group store, each walk going
 * through kGroupStoreFiles in table order and reaching the handle's store through that entry's
 * pointer-to-member. A handle is opened from a path prefix plus each suffix, and a failure
 * part-way closes what was opened. GroupStoreDecide runs the per-file state check of every file
 * before it compares any sync stamp with its text file.
 */
#include <fcntl.h>

#include <cstdlib>
#include <string>

#include "group_store_internal.h"
#include "store_files.h"
#include "velt/store.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int GroupStoreOpenExisting(const char *prefix, VELTGROUPDB **handle) {
  auto *opened = static_cast<VELTGROUPDB *>(calloc(1, sizeof(VELTGROUPDB)));
  if (opened == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  // Writability is judged once for the whole prefix, so all three files are opened in the same
  // mode.
  int flags = GroupStoreIsWritable(prefix) ? O_RDWR : O_RDONLY;
  for (const GroupStoreFile &file : kGroupStoreFiles) {
    std::string path = std::string(prefix) + file.suffix;
    opened->*file.member = VELTBDbOpen(path.c_str(), flags, file.duplicates);
    // The handle is closed part-filled; the members not yet opened still hold the nulls that
    // calloc gave them.
    if (opened->*file.member == nullptr) {
      VELTGroupDBClose(opened);
      return -1;
    }
  }
  *handle = opened;
  return 0;
}

bool GroupStoreIsUsable(VELTGROUPDB *handle) {
  for (const GroupStoreFile &file : kGroupStoreFiles)
    if (VELTStoreFileIsSafe(handle->*file.member) != 1) return false;
  // Only the name store is asked whether a change is under way, after every file has passed the
  // safety and completion checks.
  return GroupStoreIsComplete(handle) && VELTStoreIsChanging(handle->pGRPName) == 0;
}

bool GroupStoreIsComplete(VELTGROUPDB *handle) {
  for (const GroupStoreFile &file : kGroupStoreFiles)
    if (VELTStoreIsComplete(handle->*file.member) != 1) return false;
  return true;
}

bool GroupStoreIsWritable(const char *prefix) { return StoreFilesAreWritable(prefix, kGroupStoreFiles); }

int GroupStoreDecide(VELTGROUPDB *handle, const char *prefix) {
  for (const GroupStoreFile &file : kGroupStoreFiles) {
    int decision = StoreFileDecide(handle->*file.member, std::string(prefix) + file.suffix, kGroupStoreSmallestFile);
    // The first nonzero answer wins: if the name store answers 1 (rebuild), the id and description
    // stores are not looked at.
    if (decision != 0) return decision;
  }
  // The name store mirrors "/etc/group" (the id store follows it), the
  // description store "/etc/group_desc".
  for (const GroupStoreFile &file : kGroupStoreFiles) {
    if (file.member == &VELTGROUPDB::pGRPGID) continue;
    int changed = VELTStoreSyncStampCheck(handle->*file.member, file.textFile);
    if (changed != 0) return changed;
  }
  return 0;
}

void GroupStoreMarkIncomplete(VELTGROUPDB *handle) {
  for (const GroupStoreFile &file : kGroupStoreFiles) VELTStoreMarkIncomplete(handle->*file.member);
}

int GroupStoreSyncAll(VELTGROUPDB *handle) {
  for (const GroupStoreFile &file : kGroupStoreFiles)
    if (VELTBDbSync(handle->*file.member) != 0) return -1;
  return 0;
}

int GroupLargestGid(VELTGROUPDB *handle) {
  // With skip-meta 1, LAST skips the "#" meta keys, which sort first, and moves backward to the
  // last real key.
  if (VELTBDbCursorSetType(handle->pGRPGID, VELT_BDB_LAST) != 0) {
    VLIBErrSet(VLIB_ERR_CONVERSION, kSource, __LINE__);
    return -1;
  }
  void *key = nullptr, *value = nullptr;
  int keySize = 0, valueSize = 0, gid = -1;
  int read = VELTBDbCursorGet(handle->pGRPGID, 1, &key, &keySize, &value, &valueSize);
  // The key text is read as a number; a failed read leaves gid at -1.
  if (read == 0) gid = atoi(static_cast<char *>(key));
  free(key);
  free(value);
  // The cursor type goes back to NEXT, the type a handle starts with. Its result is not checked.
  VELTBDbCursorSetType(handle->pGRPGID, VELT_BDB_NEXT);
  // The error is set after the buffers are freed, and the function returns -1.
  if (read != 0) VLIBErrSet(VLIB_ERR_CURSOR, kSource, __LINE__);
  return gid;
}
