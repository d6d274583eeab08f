// The early single-disk models keep their configuration in "/writeable" and
// record the file system of their data volume in "/etc/veltinfo.conf".
#pragma once

// For a running build of 261 or less on an early single-disk model whose
// "/writeable" exists: sets gSaveOldConfig, records "defaultfs" in
// "/etc/veltinfo.conf" when it is not there ("/etc.defaults/veltinfo.conf"'s
// value, else "reiserfs") and checks that "/writeable" has 2 MiB free.
// Returns 0, UPGRADE_ERR_DEFAULT_FS or UPGRADE_ERR_NO_SPACE; does nothing for
// any other appliance.
int UPDTPrepareEarlySingleDiskModel(const char *model, int runningBuild);
