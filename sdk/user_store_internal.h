// Steps shared by the user-store functions: the five store files, keys, and
// the parsing of single lines of the user files (lines, not files, so that
// they can be checked on their own).
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "velt/user.h"

struct UserStoreFile {
  const char *suffix;
  VELTBDB *VELTUSERDB::*member;
  int duplicates;
  mode_t mode;
  const char *textFile;  // the file whose sync stamp the store keeps
};
// In the order every open and check walks them.
inline constexpr UserStoreFile kUserStoreFiles[5] = {
    {".name.0957", &VELTUSERDB::pPWDName, 0, 0644, VELT_PASSWD_FILE},
    {".misc.0957", &VELTUSERDB::pPWDVeltser, 0, 0644, VELT_USER_CONF_FILE},
    {".shadow.0957", &VELTUSERDB::pPWDShadow, 0, 0600, VELT_SHADOW_FILE},
    {".smb.0957", &VELTUSERDB::pPWDSMB, 0, 0600, VELT_SMBPASSWD_FILE},
    {".uid.0957", &VELTUSERDB::pPWDUID, 1, 0644, VELT_PASSWD_FILE},
};
inline constexpr int kUserStoreSmallestFile = 2 * VELT_BDB_PAGE_SIZE;
inline constexpr const char *kUserRebuildLock = "lock_db_user_rebuild";
inline constexpr const char *kUserIndexTag = "_@UID__INDEX@_";
inline constexpr const char *kUserConfComment = "# record user misc, format \"user_name:user_privilege:user_mail\"";
inline constexpr int kUserLockSeconds = 5;
inline constexpr int kUserRebuildLockSeconds = 30;

// Whether a user name may be held in the store: the character rule of user
// names (AccountNameRuleCheck). A name given anew must pass
// VELTUserNameIsValid, which also refuses a run of blanks, "." and ".."; a
// user stored with such a name before keeps it, so that it can still be
// changed and renamed away.
int UserNameIsStorable(const char *name);

// The upper-cased name into key (VELT_USER_KEY_MAX bytes): its length, or -1
// (0x1A00 when it does not fit).
int UserKeyFromName(const char *name, char *key);
// The id key of a uid ("%06d" and its NUL) into key (12 bytes): its length
// with the NUL.
int UserIdKey(int uid, char *key);

// A passwd line: 1 with the name and uid, 0 for a line to skip (comment, no
// ":", fewer than three ":"), -1 with 0x4000 for a uid field that is not a
// number.
int UserPasswdLineParse(const char *line, std::string *name, int *uid);
// The text before the first separator: 1, or 0 for a line without one or a
// comment line.
int UserLineKeyText(const char *line, const char *separators, std::string *key);
// The uid index line of "/etc/veltuser.conf": 0 when the line is none, 1
// with the number when it is complete ("$" behind the number), 2 with the
// number when it is not.
int UserIndexLineParse(const char *line, int *number);
// The same for the index line "#$<tag>$<number>$" of any store's text file.
int StoreIndexLineParse(const char *line, const char *tag, int *number);
// The name of a domain user or group line (before its last ":"): 1, or 0
// without ":" and for a name holding ":", which no stored text can hold.
int UserDomainLineName(const char *line, std::string *name);
// Splits text at every ":" (empty fields kept); the field count.
int UserSplitFields(const char *text, std::string *fields, int maxFields);

// Opens the five files of prefix as they are (read-write, or read-only when
// this process may not write them) into a new handle; -1 when one cannot be
// opened.
int UserStoreOpenExisting(const char *prefix, VELTUSERDB **handle);
// Whether every file of an open store is safe, carries its completion mark
// and holds no unfinished change.
bool UserStoreIsUsable(VELTUSERDB *handle);
// Whether the process may write the store of prefix (or create it).
bool UserStoreIsWritable(const char *prefix);
// Under the rebuild lock: unless recheck finds the live store fresh, builds
// a store under a private prefix, moves it over the live one and marks the
// old files deprecated. 0 or -1.
int UserStoreRebuild(const char *prefix, bool recheck);
// 0 fresh, 1 rebuild, 2 reopen, -1 error: the store checks of an open handle
// against the live files of prefix and the text files.
int UserStoreDecide(VELTUSERDB *handle, const char *prefix);
// Removes the completion mark of every file of a store whose change failed
// half-way, so that it is rebuilt from the text files, never dumped.
void UserStoreMarkIncomplete(VELTUSERDB *handle);
// Deletes a record, a missing one counting as deleted.
int UserStoreDeleteKey(VELTBDB *store, const char *key, int keyLength);
// Whether every file carries its completion mark.
bool UserStoreIsComplete(VELTUSERDB *handle);
// Writes every file's changed pages out; 0 or -1.
int UserStoreSyncAll(VELTUSERDB *handle);
// Calls each with every line of file (its newline cut off) and its number
// from 1; each returns 0 to go on, 1 to stop, -1 to fail. 0 after the last
// line or a stop, -1 when the file cannot be opened (0x0900) or each failed,
// -2 (0x0A00) when the file could not be read to its end.
int UserFileEachLine(const char *file, const std::function<int(char *line, int number)> &each);
