// The account interface of the SDK: reading a user and its Samba hashes,
// listing the local users, creating, changing and renaming users (carrying a
// rename into the share lists, the group members, the AFP guest module, the
// network-backup account, the home folders and the FTP chroot list), and
// writing given password hashes. Each call takes the account locks itself
// and opens and closes the stores it needs. Failures return -1 with a code
// of vlib/error.h.
#pragma once

#include "velt/user.h"

struct VLIBSZHASH;

// One local user of VELTLocalUserInfoEnum's list; the list is the caller's.
struct VELTLOCALUSERINFO {
  int uid;
  int gid;
  char *szName;
  VELTLOCALUSERINFO *pNext;
};

// Exactly the size of the hash buffers of VELTUserGetSmbPasswd: 32
// hexadecimal characters and the NUL.
inline constexpr int VELT_SMB_HASH_BUFFER = 33;

inline constexpr const char *VELT_AFPD_CONF = "/usr/velt/etc/afpd.conf";
inline constexpr const char *VELT_AFPD_CONF_TMP = "/usr/velt/etc/afpd.conf.tmp";

int VELTUserGet(const char *name, VELTUSER **user);
int VELTUserGetSmbPasswd(const char *name, char *lm, int lmSize, char *nt, int ntSize);
// The number of local users listed (uid 1024 and above; the guest only with
// guest support), or -1 with no list.
int VELTLocalUserInfoEnum(VELTLOCALUSERINFO **head);
void VELTLocalUserInfoFree(VELTLOCALUSERINFO **head);

// Creates (old name NULL) or changes and renames users; 0 when at least one
// record was applied, the files were rewritten and the FTP chroot list kept
// up. A uid or gid of -1 in a record holds the value used on return.
int VELTUserSet(const char *oldName, VELTUSER *user);
int VELTUserSetMany(const char **oldNames, VELTUSER **users, int count);
// Writes given hashes: the password hash into the shadow record, the LM and
// NT texts into the Samba record. 0 when at least one user was written and
// the files were rewritten.
int VELTUserSetPasswd(VELTUSER **users, const char **hashes, const char **lm, const char **nt, int count);

// The number of users of the type mask (1 local, 2 domain), or -1.
int VELTUserTotalNum(int typeMask);
// "maxaccounts" of the default settings minus every user; 0 when unset.
int VELTUserRemainNumGet();

// The rename map of a user change: upper-cased old name -> new name.
int VELTUserModifySmbConf(VLIBSZHASH *renames);
int VELTUserModifyGroup(VLIBSZHASH *renames);
// 1 with the renamed list in *out (grown with VELTCheckAndRealloc), 0 with
// *out pointing at text when nothing changed, -1.
int VELTUserModifyListConfig(const char *text, char **out, int *outSize, VLIBSZHASH *renames);
// 1 when name is a domain user not seen yet (then pushed and remembered).
int UserPushDomainUser(const char *name, VLIBSZLIST **list, VLIBSZHASH **seen);
