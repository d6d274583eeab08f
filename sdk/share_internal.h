// Steps shared by the share-store functions: keys, the kept sections, the
// list texts of a share section, and the section reader of the Samba
// configuration (a stream in, whole sections out, no store needed).
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "group_store_internal.h"
#include "velt/share.h"

inline constexpr int kShareStoreSmallestFile = 2 * VELT_BDB_PAGE_SIZE;
inline constexpr const char *kShareRebuildLock = "lock_db_share_rebuild";
inline constexpr int kShareRebuildLockSeconds = 30;
inline constexpr int kShareLockSeconds = 5;
// A section the build could not store keeps its lines, as written, under a
// key of this prefix and its number in the file; the keys sort after the
// reserved sections and before every share, which is where the dump writes
// them back.
inline constexpr const char kShareKeptPrefix[] = "#~KEPT~";
inline constexpr int kShareKeptPrefixLength = 7;
// The number of sections the build kept (a 4-byte int): the kept keys are
// looked up by number, so that no cursor of the caller's handle moves.
inline constexpr const char kShareKeptCountKey[] = "#VELT@KEPT";
inline constexpr int kShareKeptCountKeyLength = 11;

// The upper-cased name into key (VELT_SHARE_KEY_MAX bytes): its length, or
// -1 (0x1200 when it does not fit).
int ShareKeyFromName(const char *name, char *key);

// One section as the reader hands it over. A share's keys (a list of
// names with its quotes, see ShareNameListRead) or a reserved section's
// trimmed lines (element 0 its name) are set when the section parsed; raw
// holds the header and every line as written, without the newline, for a
// section that must be kept as it is.
struct ShareConfSection {
  int type = VELT_SHARE_SECTION_NONE;
  std::string name;
  bool parsed = false;
  VLIBSZLIST *lines = nullptr;
  VLIBSZHASH *keys = nullptr;
  std::vector<std::string> raw;
};
// Reads the whole stream and calls each with every section in file order;
// each returns 0 to go on or -1 to stop. 0 at the true end of the stream,
// -1 on a read error (0x0A00), a stop or no memory.
int ShareConfRead(FILE *conf, const std::function<int(ShareConfSection &)> &each);

// Stores a section's raw lines under the kept key of its number, which
// becomes the kept count.
int ShareKeptSectionSet(VELTBDB *store, int number, const std::vector<std::string> &raw);
// Removes every kept section whose header names the upper-cased key.
int ShareKeptSectionsDelete(VELTBDB *store, const char *key);

// The one reader and writer of the lists of names of a share section, for
// every pass that reads or rewrites one: Samba parts entries at blanks,
// tabs, commas and semicolons, and a pair of double quotes holds what lies
// between them in one entry ("@my team" is one group); the quotes are no
// part of the entry. So an entry as read holds no double quote.
bool ShareKeyIsNameList(const std::string &key);
// The entries of a list value as Samba reads them, empty ones ("") kept.
std::vector<std::string> ShareNameListRead(const std::string &value);
// The value Samba reads as the entries: joined by ",", an entry holding a
// separator quoted. Empty entries are left out, and so is a double quote in
// an entry (Samba never reads one as part of a name, and an unpaired one
// would join the entries after it into one).
std::string ShareNameListWrite(const std::vector<std::string> &entries);

// A list value as read into a store: the entries, empty ones, "nobody" and
// one holding a comma (no account's name holds one) dropped, joined by ",".
std::string ShareListFromConf(const char *value);
// A store's list (entries joined by ",") as written.
std::string ShareListToConf(const char *list);
// ShareAllocFromConf over stores the caller opened, with the domain
// questions (UserValidListDomainAsk) answered by the caller.
VELTSHARE *ShareRecordFromKeys(const char *name, const VLIBSZHASH *keys, VELTGROUPDB *groups, VELTUSERDB *users,
                               const UserValidListDomain &domain);

// The group and user stores a build checks the share lists against, opened
// at the first share and closed by the build, and the domain questions,
// asked then once for every list of the build: they read the whole Samba
// configuration and both stores.
struct ShareAccountStores {
  VELTGROUPDB *groups = nullptr;
  VELTUSERDB *users = nullptr;
  UserValidListDomain domain;
  ~ShareAccountStores();
};
// VELTShareDBSet without the change mark, for the build of a new store.
int ShareRecordPut(VELTSHAREDB *handle, const char *oldName, const VELTSHARE *share);
// ShareDBSetOne with the build's stores (NULL: the share opens its own).
int ShareDBSetOneWith(VELTSHAREDB *handle, const VLIBSZLIST *lines, const VLIBSZHASH *keys, const char *name,
                      int sectionType, ShareAccountStores *stores);

// Whether the store file is complete, safe and holds no half-made change.
bool ShareStoreIsUsable(VELTSHAREDB *handle);
// Whether the process may write the store file at path (or create it).
bool ShareStoreIsWritable(const char *path);
// Under the rebuild lock: unless recheck finds the live store fresh, builds
// a store under the temporary name, moves it over the one at path and marks
// the replaced file deprecated. 0 or -1.
int ShareStoreRebuild(const char *path, bool recheck);
// 0 fresh, 1 rebuild, 2 reopen, -1 error: the checks of an open handle
// against the live file at path and the Samba configuration.
int ShareStoreDecide(VELTSHAREDB *handle, const char *path);
