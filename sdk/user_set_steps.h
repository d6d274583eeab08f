// The steps a user change carries into the rest of the system once the
// user files hold it. Each logs its own failures.
#pragma once

#include "velt/user.h"

struct VLIBSZHASH;

// Switches the AFP guest login module by whether the guest has a password;
// 0 or -1.
int SDKISetGuestAfpd(const VELTUSER *guest);
// Keeps the network-backup account and the members of "smmsp" in step with
// a change of "root", "admin" or "rsync"; 0 or -1.
int NetBackupAuthUserSet(const char *oldName, const VELTUSER *user);
// Whether the network-backup account already follows the rename of oldName
// to newName (or neither name is reserved).
bool NetBackupAuthUserCarried(const char *oldName, const char *newName);
// Makes a new user's home folder or moves a renamed user's; false when home
// folders cannot be made at all (the step ends for the other records).
bool UserHomeFolderStep(const char *oldName, const VELTUSER *user);
// Renamed users keep their place in the FTP chroot list; 0 or -1.
int UserFtpChrootStep(const char *const *oldNames, VELTUSER *const *users, const unsigned char *applied, int count);
