// The order in which the main flow runs the build-gated migration steps of
// its own, each only when its flag is set.
#pragma once

// Before flashing (FIS path): 0, or UPGRADE_ERR_FTP_PORT_RANGE when the FTP
// port range could not be fixed (the one step that stops the update).
int UPDTRunPreFlashMigration(void);
// After flashing: the "@eaDir" permissions of the photo share and the photo
// and media database steps (with the database started first). Failures are
// only logged.
void UPDTRunDatabaseMigration(void);
