/*
 * Writes the share store back out as Samba's configuration file. Dump walks the store's keys in
 * order with its cursor. Reserved and kept '#' sections are printed from their stored line lists,
 * other '#' keys are skipped, and every other record is unpacked and printed as a section with a
 * fixed set of keys. VELTShareDBDump refuses an incomplete store, writes into a temporary file,
 * flushes and syncs it, and renames it over the configuration. It then records the sync stamp and
 * syncs the store before ending the change. Any failure removes the temporary file and keeps the
 * first error code.
 */
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "account_rename_lists.h"
#include "share_internal.h"
#include "velt/store.h"
#include "vlib/error.h"
#include "vlib/szlist.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

const char *YesNo(int set) { return set != 0 ? "yes" : "no"; }

// "nobody,<list>,nobody", or "nobody,nobody" for an empty list.
std::string ListLine(const char *list) {
  std::string text = ShareListToConf(list);
  // If ShareListToConf gives "a,b", the line is "nobody,a,b,nobody".
  return "nobody," + text + (text.empty() ? "" : ",") + "nobody";
}

// Holds the cursor's key and value buffers and the last unpacked share across iterations; they are
// passed back to each call and freed once by the destructor.
class Dump {
 public:
  // A rename under way names a denied account by both names until it is
  // done, also in the lists of a store built before it began.
  Dump(VELTSHAREDB *handle, FILE *out) : handle_(handle), out_(out) { AccountRenameRecordRead(&renames_); }
  ~Dump() {
    free(key_);
    free(value_);
    VELTShareFree(share_);
  }

  // Every key in store order: the reserved sections ("#global", "#home",
  // "#printers"), then the kept ones, then the shares by upper-cased name.
  int Run() {
    VELTBDB *store = handle_->pShare;
    if (VELTBDbCursorSetType(store, VELT_BDB_FIRST) != 0) {
      syslog(LOG_ERR, "%s:%d VELTBDbCursorSetType() failed, velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
      return -1;
    }
    while (VELTBDbCursorGet(store, 0, &key_, &keySize_, &value_, &valueSize_) == 0) {
      // The cursor is moved on before the record is handled, so the continue paths below still
      // advance the walk.
      if (VELTBDbCursorSetType(store, VELT_BDB_NEXT) != 0) {
        syslog(LOG_ERR, "%s:%d VELTBDbCursorSetType() failed, velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
        return -1;
      }
      const char *key = static_cast<const char *>(key_);
      // A key must end in its NUL within keySize_ to be read as a string; any other key is skipped
      // with a warning.
      if (keySize_ <= 0 || key[keySize_ - 1] != '\0') {
        syslog(LOG_WARNING, "%s:%d VELTBDbCursorGet() get a NULL key!", kSource, __LINE__);
        continue;
      }
      if (key[0] == '#') {
        bool kept = strncmp(key, kShareKeptPrefix, kShareKeptPrefixLength) == 0;
        // key + 1 drops the '#' before the name is classified, so "#home" is looked up as "home".
        bool reserved = !kept && VELTShareSectionTypeGet(key + 1) == VELT_SHARE_SECTION_RESERVED;
        if ((kept || reserved) && LinesDump(reserved) != 0) {
          syslog(LOG_ERR, "%s:%d ReservedSectionDump() failed! key=%s, velterr=0x%04X", kSource, __LINE__, key,
                 VLIBErrGet());
          return -1;
        }
        // A '#' key that is neither kept nor reserved is skipped without output.
        continue;
      }
      if (GeneralSectionDump() != 0) {
        syslog(LOG_ERR, "%s:%d GeneralSectionDump() failed!! key=%s, velterr=0x%04X", kSource, __LINE__, key,
               VLIBErrGet());
        return -1;
      }
    }
    // The loop stops at any cursor failure; only the end-of-records code counts as a finished
    // walk.
    return VLIBErrGet() == VLIB_ERR_END_OF_RECORDS ? 0 : -1;
  }

 private:
  // A reserved section: its header and its trimmed lines behind a tab. A
  // kept section: its lines as they were read.
  int LinesDump(bool reserved) {
    if (valueSize_ <= 0) {
      VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
      return -1;
    }
    // Element 0 is the header for a reserved section and the first raw line for a kept one, so the
    // list must hold at least one entry.
    VLIBSZLIST *lines = VELTListDBUnpack(value_, valueSize_);
    if (lines == nullptr || lines->count < 1) {
      syslog(LOG_ERR, "%s:%d errno=%d VELTListDBUnpack() failed!!", kSource, __LINE__, VLIBErrGet());
      VLIBSzListFree(lines);
      // The unpack may fail without setting a code, so a parse error is set in that case.
      if (VLIBErrGet() == 0) VLIBErrSet(VLIB_ERR_PARSE, kSource, __LINE__);
      return -1;
    }
    fprintf(out_, reserved ? "[%s]\n" : "%s\n", SzVLIBSzListGet(lines, 0));
    for (int i = 1; i < lines->count; ++i) fprintf(out_, reserved ? "\t%s\n" : "%s\n", SzVLIBSzListGet(lines, i));
    VLIBSzListFree(lines);
    return 0;
  }

  int GeneralSectionDump() {
    if (VELTShareDBUnPack(value_, valueSize_, &share_) != 0) {
      syslog(LOG_ERR, "%s:%d VELTShareDBUnPack() failed!! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
      return -1;
    }
    const VELTSHARE &share = *share_;
    // A line break in a stored text would start a line nobody wrote.
    for (const char *text :
         {share.szName, share.szComment, share.szPath, share.szInvalidUsers, share.szWriteList, share.szReadList}) {
      if (strpbrk(text, "\r\n") != nullptr) {
        VLIBErrSet(VLIB_ERR_PARSE, kSource, __LINE__);
        return -1;
      }
    }
    // The valid users are the read and write lists joined; for example, "a,b" and "b" give "a,b,b"
    // before RemoveSameUsers edits the text in place. The resize then cuts the string at the first
    // NUL it leaves.
    std::string validUsers = std::string(share.szReadList) + "," + share.szWriteList;
    if (RemoveSameUsers(validUsers.data()) < 0) {
      syslog(LOG_ERR, "%s:%d RemoveSameUsers() failed! velterr=0x%04X, szUserList=[%s]", kSource, __LINE__,
             VLIBErrGet(), validUsers.c_str());
      return -1;
    }
    validUsers.resize(strlen(validUsers.c_str()));
    char guestOk[4], writeable[4];
    if (ShareFTypeSetToConf(share.fType, guestOk, sizeof guestOk, writeable, sizeof writeable) != 0) {
      syslog(LOG_ERR, "%s:%d ShareFTypeSetToConf() failed! velterror=0x%04X, session[%s], fType=%d", kSource, __LINE__,
             VLIBErrGet(), share.szName, share.fType);
      return -1;
    }
    fprintf(out_, "[%s]\n", share.szName);
    // While a rename is pending, AccountRenameDenyList rewrites the denied list; otherwise the
    // stored list is used as it is.
    std::string denied =
        renames_.empty() ? share.szInvalidUsers : AccountRenameDenyList(share.szInvalidUsers, renames_);
    fprintf(out_, "\tinvalid users=%s\n", ListLine(denied.c_str()).c_str());
    fprintf(out_, "\tvalid users=%s\n", ListLine(validUsers.c_str()).c_str());
    fprintf(out_, "\tcomment=\"%s\"\n", share.szComment);
    fprintf(out_, "\tpath=%s\n", share.szPath);
    fprintf(out_, "\tguest ok=%s\n", guestOk);
    fprintf(out_, "\tbrowseable=%s\n", YesNo(share.browseable));
    // Each FTP option is one bit of ftpFlags and is printed as yes when set.
    fprintf(out_, "\tftp disable list=%s\n", YesNo(share.ftpFlags & VELT_SHARE_FTP_DISABLE_LIST));
    fprintf(out_, "\tftp disable modify=%s\n", YesNo(share.ftpFlags & VELT_SHARE_FTP_DISABLE_MODIFY));
    fprintf(out_, "\tftp disable download=%s\n", YesNo(share.ftpFlags & VELT_SHARE_FTP_DISABLE_DOWNLOAD));
    fprintf(out_, "\tread list=%s\n", ListLine(share.szReadList).c_str());
    fprintf(out_, "\twrite list=%s\n", ListLine(share.szWriteList).c_str());
    fprintf(out_, "\twriteable=%s\n", writeable);
    return 0;
  }

  VELTSHAREDB *handle_;
  FILE *out_;
  std::vector<AccountRename> renames_;
  // Cursor buffers, passed back to every VELTBDbCursorGet call and freed by the destructor.
  void *key_ = nullptr, *value_ = nullptr;
  int keySize_ = 0, valueSize_ = 0;
  VELTSHARE *share_ = nullptr;
};

// Written, flushed and synced: the rename must never put a file in place
// whose blocks have not reached the disk.
int WriteOut(VELTSHAREDB *handle, FILE *out) {
  // Dump is a temporary, so its destructor frees the last record's buffers before the flush.
  if (Dump(handle, out).Run() != 0) return -1;
  if (fflush(out) != 0 || fsync(fileno(out)) != 0) {
    int error = errno;
    syslog(LOG_ERR, "%s:%d fflush failed!! errno=%d/%m", kSource, __LINE__, error);
    // A full disk is reported with its own code, apart from other write errors.
    VLIBErrSet(error == ENOSPC ? VLIB_ERR_NO_SPACE : VLIB_ERR_WRITE, kSource, __LINE__);
    return -1;
  }
  return 0;
}

}  // namespace

int VELTShareDBDump(VELTSHAREDB *handle) {
  if (handle == nullptr || handle->pShare == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // A store whose build did not finish would write half the shares.
  if (VELTStoreIsComplete(handle->pShare) != 1) {
    syslog(LOG_ERR, "%s:%d the share store is incomplete, not dumped", kSource, __LINE__);
    VLIBErrSet(VLIB_ERR_STORE, kSource, __LINE__);
    return -1;
  }
  // The rename below moves VELT_SMB_CONF_TMP_FILE over the configuration, so a failed dump leaves
  // the old file in place.
  FILE *out = VELTStoreTmpFileOpen(VELT_SMB_CONF_FILE, 0);
  if (out == nullptr) return -1;
  int written = WriteOut(handle, out);
  // fclose can report a late write error, but it only sets the error when nothing failed before,
  // keeping the first code.
  if (fclose(out) != 0 && written == 0) {
    VLIBErrSet(VLIB_ERR_WRITE, kSource, __LINE__);
    written = -1;
  }
  if (written == 0 && rename(VELT_SMB_CONF_TMP_FILE, VELT_SMB_CONF_FILE) != 0) {
    syslog(LOG_ERR, "%s:%d rename [%s] failed, errno=%d/%m", kSource, __LINE__, VELT_SMB_CONF_TMP_FILE, errno);
    VLIBErrSet(VLIB_ERR_RENAME, kSource, __LINE__);
    written = -1;
  }
  if (written != 0) {
    VLIBERRCODE code = VLIBErrGet();
    // The temporary file is removed. A missing file is fine, but any other failure to remove it
    // becomes the reported error.
    if (unlink(VELT_SMB_CONF_TMP_FILE) != 0 && errno != ENOENT) code = VLIB_ERR_REMOVE;
    VLIBErrSetCode(code);
    return -1;
  }
  // The stamp is taken after the rename, so it matches the file now in place.
  if (ShareDbConfSyncTimeSet(handle) != 0) {
    syslog(LOG_ERR, "%s:%d ShareDbConfSyncTimeSet() failed! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  // The store is written out before the change counts as ended.
  return VELTBDbSync(handle->pShare) == 0 && VELTStoreChangeEnd(handle->pShare) == 0 ? 0 : -1;
}
