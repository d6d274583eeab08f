// The durable record of account renames under way. A user or group rename
// rewrites many files one after another (the user files, the group files,
// the share lists of the Samba configuration, the FTP chroot list, the
// rsync files); a process killed between two of them would leave a denied
// user or group named one way in some files and another way in others, and
// so no longer denied. So the renames are recorded (synced, with their
// folder) before the first file changes and the record is removed only once
// every file carries the new names; the next account call that takes the
// account locks exclusively finds a record left behind and completes its
// renames before its own work. The record is a file of this system's own
// beside the account files, one "kind<TAB>old<TAB>new" line per rename
// (account names hold no tab and no line break).
#pragma once

#include <string>
#include <vector>

inline constexpr const char *kAccountRenameRecord = "/etc/veltaccount.rename";

enum class AccountRenameKind { kUser, kGroup };

struct AccountRename {
  AccountRenameKind kind;
  std::string oldName, newName;  // as the files spell them
};

// Adds renames to the record (after any it holds), durably; 0 or -1.
int AccountRenameRecordAdd(const std::vector<AccountRename> &renames);
// The renames of the record, none when there is no record; 0 or -1.
int AccountRenameRecordRead(std::vector<AccountRename> *renames);

// Removes the record, durably; 0 or -1.
int AccountRenameRecordRemove();

// Completes every rename of the record in every file that still holds an
// old name, then removes the record; the caller holds the account locks
// exclusively. 0 (also without a record), or -1 with the record kept when a
// file cannot be rewritten.
int AccountRenameComplete();

// One account change under the account locks, held exclusively: the
// outermost scope of the process first completes the renames a killed
// change left behind; the account calls a change makes itself (a group
// change while users change) leave the record to the outer change.
class AccountChangeScope {
 public:
  AccountChangeScope();
  ~AccountChangeScope();
  AccountChangeScope(const AccountChangeScope &) = delete;
  AccountChangeScope &operator=(const AccountChangeScope &) = delete;
  // 0, or -1 when renames left behind could not be completed: the change
  // must not go on over files that still hold old names.
  int completion() const { return completion_; }

 private:
  int completion_ = 0;
};
