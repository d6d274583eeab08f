// Looks accounts up in the appliance's own "/etc/passwd" and "/etc/group".
// The updater is linked statically: getpwnam and getgrnam would load the
// running system's name-service libraries at run time, so the files are
// read directly.
#pragma once

#include <sys/types.h>

// true when the user exists; its uid in *uid when given.
bool UPDTUserExists(const char *name, uid_t *uid = nullptr);
// true when the group exists; its gid in *gid when given.
bool UPDTGroupExists(const char *name, gid_t *gid = nullptr);
