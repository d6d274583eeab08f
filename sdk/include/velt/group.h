// The group store and the valid-user lists (the parts the share store uses
// so far).
#pragma once

#include "velt/bdb.h"

struct VELTUSERDB;

// The three stores of one prefix.
struct VELTGROUPDB {
  VELTBDB *pGRPName;  // name -> "name:x:gid:members"; domain groups "%s:x:-1:"
  VELTBDB *pGRPGID;   // gid "%06d" -> upper-cased name (duplicates)
  VELTBDB *pGRPDesc;  // name -> "name:description"
};

// The default store, opened, checked and rebuilt when needed; NULL when no
// complete store could be had.
VELTGROUPDB *VELTGroupDBOpen();
void VELTGroupDBClose(VELTGROUPDB *handle);

// Valid-user lists: the typed names that exist, in their stored spelling,
// joined by "," into a growable buffer; "nobody" and repeats dropped.
int VELTUserGetValidUserList2(const char *text, char **buffer, int *size, VELTGROUPDB *groups, VELTUSERDB *users);
