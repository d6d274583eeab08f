// The user store: a cache of the appliance's four user files ("/etc/passwd",
// "/etc/shadow", "/etc/veltuser.conf" and the Samba password file) in five
// record-store files under "/tmp", built from the files, rebuilt when they
// change behind its back, and dumped back to them; and the user record the
// whole SDK passes around. Failures return -1 (or NULL) with a code of
// vlib/error.h. Names passed as keys are upper-cased already; key lengths do
// not count the NUL.
#pragma once

#include <sys/types.h>

#include "velt/bdb.h"

struct VLIBSZLIST;

// One user: a header followed by its six strings (name, password,
// description, home, shell, mail), each with its NUL; a string given as NULL
// is the empty text. Freed with VELTUserFree.
struct VELTUSER {
  char *szName;
  char *szPasswd;  // read: the MD5-crypt hash; written: a new clear text or the stored hash
  int uid;         // -1 for a domain user
  int gid;
  char *szDesc;  // plain text (stored with its colons escaped)
  char *szHome;
  char *szShell;
  int expireDay;       // days since 1970-01-01, -1 for none
  int noPasswdChange;  // 1: stored as a minimum age of 100000 days
  char *szMail;
  int type;  // VELT_USER_LOCAL or VELT_USER_DOMAIN
  int privilege;
  int cbAlloc;  // size of the block
};

enum : int {
  VELT_USER_LOCAL = 1,
  VELT_USER_DOMAIN = 2,  // the name holds "\"
  // Type mask bits of VELTUserEnum.
  VELT_USER_ENUM_LOCAL = 0x1,
  VELT_USER_ENUM_DOMAIN = 0x2,
  VELT_USER_ENUM_DOMAIN_IN_SHARES = 0x4,
  VELT_USER_PRIVILEGE_ADMIN = 31,
  VELT_USER_PRIVILEGE_DOMAIN = 3,
  VELT_USER_UID_FIRST = 1024,  // admin; the appliance's users start here
  VELT_USER_UID_GUEST = 1025,
  VELT_USER_UID_LAST = 3072,
  VELT_USER_NAME_MAX_CHARACTERS = 64,
  VELT_USER_KEY_MAX = 492,  // an upper-cased name with its NUL
};

// The five stores of one prefix.
struct VELTUSERDB {
  VELTBDB *pPWDName;     // name -> passwd line; domain users "%s:x:-1:-1:::"
  VELTBDB *pPWDUID;      // uid "%06d" -> upper-cased name (duplicates)
  VELTBDB *pPWDSMB;      // name -> Samba password line
  VELTBDB *pPWDVeltser;  // name -> "name:privilege:mail"
  VELTBDB *pPWDShadow;   // name -> shadow line
};

inline constexpr const char *VELT_USER_DB_PREFIX = "/tmp/.db.user";
inline constexpr const char *VELT_PASSWD_FILE = "/etc/passwd";
inline constexpr const char *VELT_SHADOW_FILE = "/etc/shadow";
inline constexpr const char *VELT_USER_CONF_FILE = "/etc/veltuser.conf";
inline constexpr const char *VELT_SMBPASSWD_FILE = "/usr/velt/etc/private/smbpasswd";
inline constexpr const char *VELT_DOMAIN_USER_FILE = "/usr/velt/etc/private/domain_user";
inline constexpr const char *VELT_HOMES_FOLDER = "/var/services/homes";
inline constexpr const char *VELT_DEFAULT_SHELL = "/bin/csh";

// The default store, opened, checked and rebuilt when needed; NULL when no
// complete store could be had.
VELTUSERDB *VELTUserDBOpen();
// Opens the five files of a prefix into a new handle (building a complete
// store first when one is missing, incomplete or unsafe): 1 after a build,
// 0 when opened as they were, -1. The old *handle is closed on success.
int VELTUserDBOpenFile(VELTUSERDB **handle, const char *prefix);
void VELTUserDBClose(VELTUSERDB *handle);
// 1 when the store was reopened or rebuilt, 0 when unchanged, -1.
int VELTUserDBCheckAndRebuild(VELTUSERDB **handle);
// Builds a fresh store and moves it over the default one; 0 or -1.
int VELTUserDBRebuild();
// Fills the five stores from the text files; 0 or -1.
int VELTUserDBBuild(VELTUSERDB *handle);
// Puts every line of a text file under its upper-cased first field.
int UserDBGetLineBuild(VELTBDB *store, const char *file, const char *separators);
// Loads the users of the appliance's Windows domain; 0 also when none.
int UserDBDomainBuild(VELTBDB *names);
// Records the text files' times (and identities) in the stores.
int UserDbConfSyncTimeSet(VELTUSERDB *handle);
// Rewrites the four text files from a complete store; 0 or -1.
int VELTUserDBDump(VELTUSERDB *handle);
int VELTUserRenameTmpFiles();
int VELTUserRemoveTmpFiles();
// 1 when the name has a record (its stored spelling copied into buffer when
// given), else 0.
int VELTUserDBCheckExists(VELTUSERDB *handle, const char *key, int keyLength, char *buffer, int bufferSize);
// Appends the names of the users of the mask's kinds; their count, or -1.
int VELTUserEnum(VLIBSZLIST **list, int typeMask);
// Builds a record in the caller's growable block.
int VELTUserAlloc(VELTUSER **user, const char *name, const char *password, int uid, int gid, const char *desc,
                  const char *home, const char *shell, int expireDay, int noPasswdChange, const char *mail,
                  int privilege);
void VELTUserFree(VELTUSER *user);
int VELTGuestSupportGet();
// The appliance's domain (realm or workgroup) into buffer, always
// terminated; *member 1 when it belongs to a domain; *running (when given)
// whether Samba is set to run.
int VELTSmbDomainQuery(char *buffer, int size, int *member, int *running);
int SambaRunningGet();

// Appends the domain users named in the shares' write lists.
int VELTUserPushDUserUsed(VLIBSZLIST **list);

// One user in the store.
int VELTUserDBGet(VELTUSERDB *handle, const char *key, VELTUSER **user);
// Writes a user's five records, replacing those of oldKey when given. The
// name must pass VELTUserNameIsValid, unless it is byte for byte the name of
// the user stored under oldKey, as an older build may have given it.
int VELTUserDBSet(VELTUSERDB *handle, const char *oldKey, int oldKeyLength, VELTUSER *user);
int VELTUserDBDelete(VELTUSERDB *handle, const char *key);
int VELTUserGetByUid(int uid, VELTUSER **user);
int VELTUserGetFreeUid(VELTUSERDB *handle);
// 1 when name may be given to a user, new or by a rename: the character
// rule of names, no run of blanks, which Samba would read as one blank, and
// neither "." nor "..", which name no home folder of their own.
int VELTUserNameIsValid(const char *name);

// The passwd and shadow lines as records. Each record is one heap block.
struct VELTUSERPASSWD {
  char *name;
  char *password;
  int uid;
  int gid;
  char *desc;
  char *home;
  char *shell;
};
struct VELTUSERSHADOW {
  char *name;
  char *password;
  int lastChange, minimum, maximum, warning, inactive, expire, flag;
};
// The passwd line of a record into a growable buffer; its length + 1.
int VELTUserDBPack(const VELTUSER *user, char **buffer, int *size);
int VELTUserDBUnpack(const char *line, VELTUSERPASSWD **record, int *size);
int VELTUserDBShadowUnpack(const char *line, VELTUSERSHADOW **record, int *size);
