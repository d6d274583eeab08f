/*
 * Reads a sectioned backup configuration file into an array of backup-set records. BackupIReadSets
 * first counts the sections to size the array, then feeds each line to a SetReader. A section
 * header builds the record for the set held so far and opens a new one, and key lines between
 * headers collect into a hash of key/value pairs. The end of the file builds the last set. Any
 * failure hands back every record built so far and returns -1, and a file with no usable sets
 * returns 0 with no array.
 */
#include <syslog.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backup_conf_internal.h"
#include "velt/backup.h"
#include "velt/share.h"
#include "vlib/error.h"
#include "vlib/section.h"
#include "vlib/str.h"
#include "vlib/szhash.h"
#include "vlib/szlist.h"

namespace {

constexpr const char *kSource = "backup_conf_get_all";

// Reads the sets of one file into records, one slot per counted section.
class SetReader {
 public:
  // records must hold capacity slots; the reader fills them from the front and leaves freeing them
  // to the caller.
  SetReader(int kind, void **records, int capacity) : kind_(kind), records_(records), capacity_(capacity) {}
  ~SetReader() {
    VLIBSzHashFree(keys_);
    VLIBSzListFree(pair_);
  }

  // Must succeed before line() is called; false when either table can't be allocated.
  bool start() {
    keys_ = VLIBSzHashAlloc(1024);
    pair_ = PslVLIBSzListAlloc(512);
    if (keys_ == nullptr || pair_ == nullptr) {
      syslog(LOG_ERR, "%s:%d out of memory!!", kSource, __LINE__);
      VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
      return false;
    }
    return true;
  }

  // Takes one line with its getline length; false stops the whole read.
  bool line(char *text, size_t length) {
    if (VLIBFileIsSection(text, length) == 1) return header(text);
    if (name_[0] == '\0') return true;
    if (VLIBStrTrimSpace(text, nullptr) < 0) {
      syslog(LOG_ERR, "%s:%d VLIBStrTrimSpace() failed! szInput[%s], errno=[0x%04X]", kSource, __LINE__, text,
             VLIBErrGet());
      return false;
    }
    if (text[0] == '\0') return true;
    VLIBSzListReset(pair_);
    // A line that doesn't split into two parts is logged and skipped, not treated as fatal.
    if (VLIBStrSepPair(text, &pair_) < 0 || pair_->count < 2) {
      syslog(LOG_ERR, "%s:%d VLIBStrSepPair [%s] failed!! errno=[0x%04X]", kSource, __LINE__, text, VLIBErrGet());
      return true;
    }
    if (VLIBSzHashSetValue(&keys_, SzVLIBSzListGet(pair_, 0), SzVLIBSzListGet(pair_, 1)) < 0) {
      syslog(LOG_ERR, "%s:%d VLIBSzHashSetValue() failed. errno=[0x%04X]", kSource, __LINE__, VLIBErrGet());
      return false;
    }
    return true;
  }

  // Builds the set held when the file ends.
  bool finish() { return roomForOneMore() && build(); }
  int count() const { return count_; }

 private:
  // Checked before every build, so records_ is never written past capacity_.
  bool roomForOneMore() {
    if (count_ < capacity_) return true;
    // The file changed since the sections were counted.
    syslog(LOG_ERR, "%s:%d iCount [%d] >= cBkpset [%d].", kSource, __LINE__, count_, capacity_);
    return false;
  }

  // Builds the previous set before naming the next one.
  bool header(const char *text) {
    if (!roomForOneMore() || !build()) return false;
    if (VELTShareParseSectionName(text, name_, sizeof name_) != 0) {
      // An unparseable name leaves no set open, so its key lines are ignored until the next
      // header.
      name_[0] = '\0';
      syslog(LOG_ERR, "%s:%d Failed to parse section name[%s], errno=[0x%04X]", kSource, __LINE__, text, VLIBErrGet());
      return true;
    }
    // Cuts the name at any line break the parse kept, so names compare exactly.
    name_[std::strcspn(name_, "\r\n")] = '\0';
    // Keys of the previous set must not carry into this one.
    VLIBSzHashClear(keys_);
    return true;
  }

  // Does nothing when no set is open; otherwise turns name_ and keys_ into a record of kind_,
  // stores it in the next slot and closes the set, so a second call builds nothing.
  bool build() {
    if (name_[0] == '\0') return true;
    void *record = kind_ == BACKUP_TYPE_NETBKP ? static_cast<void *>(VELTNetBkpConfAlloc(name_, keys_))
                                               : static_cast<void *>(VELTLocalBkpConfAlloc(name_, keys_));
    if (record == nullptr) {
      syslog(LOG_ERR, "%s:%d %s() failed!! szCurSetName=[%s], idx=[%d], errno=[0x%04X]", kSource, __LINE__,
             kind_ == BACKUP_TYPE_NETBKP ? "VELTNetBkpConfAlloc" : "VELTLocalBkpConfAlloc", name_, count_,
             VLIBErrGet());
      return false;
    }
    records_[count_++] = record;
    name_[0] = '\0';
    return true;
  }

  int kind_;
  void **records_;
  int capacity_;
  int count_ = 0;
  // Name of the open set; empty means none is open.
  char name_[VELT_BACKUP_SET_NAME_SIZE] = {};
  VLIBSZHASH *keys_ = nullptr;
  VLIBSZLIST *pair_ = nullptr;
};

}  // namespace

int BackupIReadSets(const char *path, int kind, void ***records) {
  *records = nullptr;
  // The count sizes the array; a file that gained sections since then fails in roomForOneMore.
  int sections = VELTBackupConfSectionCount(path);
  if (sections < 0) {
    syslog(LOG_ERR, "%s:%d VELTBackupConfSectionCount() failed!! errno=[0x%04X]", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  // No sections, including a missing file as the counter reports it, returns 0 with *records NULL.
  if (sections == 0) return 0;
  // calloc leaves the slots not yet built NULL.
  void **slots = static_cast<void **>(std::calloc(sections, sizeof(void *)));
  // Constructed before the check so that its destructor frees whatever start() allocated on every
  // return path.
  SetReader reader(kind, slots, sections);
  if (slots == nullptr || !reader.start()) {
    if (slots == nullptr) {
      syslog(LOG_ERR, "%s:%d out of memory!!", kSource, __LINE__);
      VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    }
    std::free(slots);
    return -1;
  }
  // The "e" mode flag opens the file close-on-exec.
  std::FILE *input = std::fopen(path, "re");
  if (input == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    std::free(slots);
    return -1;
  }
  char *line = nullptr;
  size_t capacity = 0;
  bool read = true;
  // Stops at the first line the reader rejects or at the end of the file.
  for (ssize_t length; read && (length = getline(&line, &capacity, input)) >= 0;)
    read = reader.line(line, static_cast<size_t>(length));
  // A read error, or a failure to build the last set, fails the whole read.
  read = read && std::ferror(input) == 0 && reader.finish();
  std::free(line);
  std::fclose(input);
  if (!read) {
    // Hands the array, with the records built so far, to VELTBackupConfFreeAll.
    VELTBackupConfFreeAll(slots, sections, kind);
    return -1;
  }
  // If every section lacked a parseable name, nothing was built: the empty array is freed and 0
  // returned.
  if (reader.count() == 0) {
    std::free(slots);
    return 0;
  }
  *records = slots;
  return reader.count();
}
