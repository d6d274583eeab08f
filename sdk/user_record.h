// The user record and its lookup by uid, as far as the event logs need them.
// The user store provides both; until it does, the lookup fails loudly.
#pragma once

#include <sys/types.h>

struct VELTUSER {
  char *szName;
  char *szPasswd;
  int uid;
  int gid;
  char *szDesc;
  char *szHome;
  char *szShell;
  int expireDay;
  int noPasswdChange;
  char *szMail;
  int type;
  int privilege;
  int cbAlloc;
};

// The user of uid from the default store in *user (one heap block, grown or
// allocated); 0 or -1.
int VELTUserGetByUid(uid_t uid, VELTUSER **user);
