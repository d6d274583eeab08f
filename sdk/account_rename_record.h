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
// beside the account files, one "kind<TAB>old<TAB>new<TAB>id" line per
// rename (account names hold no tab and no line break), id being the uid or
// gid the account held when the call recorded the rename: the completion
// judges the rename by the account as the call found it, also once the
// call gave it another id (records of older builds lack the id, and are
// judged by the account files as they are). The renames of one record
// are one mapping, all old names to their new names at once: a call never
// renames an account to a name it renames away, nor away from a name it
// gives (see AccountRenameCheck), so renaming a file that already carries
// the mapping changes nothing, and a completion may run over any mix of
// done and undone files.
#pragma once

#include <optional>
#include <string>
#include <vector>

inline constexpr const char *kAccountRenameRecord = "/etc/veltaccount.rename";

enum class AccountRenameKind { kUser, kGroup };

struct AccountRename {
  AccountRenameKind kind;
  std::string oldName, newName;  // as the files spell them
  std::optional<long> id;        // the account's id when it was recorded
};

inline constexpr const char *kAccountRenameRefused = "/etc/veltaccount.rename.refused";

// Adds renames to the record (after any it holds), durably; 0 or -1.
int AccountRenameRecordAdd(const std::vector<AccountRename> &renames);
// The renames of the record, none when there is no record, and the lines
// that name no rename (when unparsed is given); 0 or -1.
int AccountRenameRecordRead(std::vector<AccountRename> *renames, std::vector<std::string> *unparsed = nullptr);
// The line of the record that a rename is.
std::string AccountRenameRecordLine(const AccountRename &rename);

// Removes the record, durably; 0 or -1.
int AccountRenameRecordRemove();
// Moves the record aside to kAccountRenameRefused (root's, 0600), durably,
// for a record that held lines not to be carried out; 0 or -1.
int AccountRenameRecordSetAside();

// The upper-cased names of the renames under way, old and new (a group as
// "@name"): the stores keep these in the lists they build although the
// account files know only one of each pair at a time (see
// account_rename_lists.h).
std::vector<std::string> AccountRenameRecordKeys();

// The renames of the record that may be carried out, checked as the calls
// check their input against the account files as they are now: a known
// kind, a new name the stores take (a run of blanks included: a record of
// an older build may give one, and files may carry it already) and an old
// name that may be renamed away (AccountRenameOldNameIsValid), no system
// account, the new name free or already the account's (the rename done),
// and no name that another rename of the record gives or takes away. The
// others go to refused with the reason, as logged (AccountRenameLogText).
std::vector<AccountRename> AccountRenameCheck(const std::vector<AccountRename> &renames,
                                              std::vector<std::string> *refused);

// Whether a stored account name may be renamed away, by a call as by the
// completion: a name the stores take, or one an older build stored (such
// as "o'neil"), short enough to be a store's key, that holds no byte the
// files or lists give a meaning to: no control byte, ":", "," or backslash
// (a domain account), no leading "#" (a comment line), and for a user no
// leading "@" (a group entry of a list).
bool AccountRenameOldNameIsValid(AccountRenameKind kind, const std::string &name);

// A record line as logged: control bytes and backslashes escaped as
// "\xNN", cut after 256 bytes with "...".
std::string AccountRenameLogText(const std::string &line);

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
