// The rule on the ids of accounts that user and group changes share.
#pragma once

#include "velt/user.h"

// Ids below the appliance's first user id belong to the system's accounts,
// for users as for groups.
inline bool AccountIdIsSystem(int id) { return id >= 0 && id < VELT_USER_UID_FIRST; }

// Whether the account name, which holds storedId (-1: a new account), may
// hold id (a "uid" or "gid" as kind says): an unchanged id always; else
// not for an account of the system, and id 0 (the superuser's) only for
// "root". false with 0x0D00 and a log line.
bool AccountIdMayChange(const char *kind, const char *name, bool systemAccount, int storedId, int id);
