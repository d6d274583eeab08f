// The rule on the ids of accounts that user and group changes share.
#pragma once

#include "velt/group.h"
#include "velt/user.h"

// Ids below the appliance's first uid belong to the system's users, and
// below its first gid to the system's groups.
inline bool UserIdIsSystem(long uid) { return uid >= 0 && uid < VELT_USER_UID_FIRST; }
inline bool GroupIdIsSystem(long gid) { return gid >= 0 && gid < VELT_GROUP_GID_FIRST; }

// Whether the account name, which holds storedId (-1: a new account), may
// hold id (a "uid" or "gid" as kind says): an unchanged id always; else
// not for an account of the system, no id below 0 (-1 asks for the next
// free id and is resolved before), and id 0 (the superuser's) only for
// "root". false with 0x0D00 and a log line.
bool AccountIdMayChange(const char *kind, const char *name, bool systemAccount, int storedId, int id);
