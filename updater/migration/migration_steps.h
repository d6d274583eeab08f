// The build-gated migration steps the main flow runs itself: those that
// must run before the flash is rewritten (FIS path only) and the photo and
// media database steps after it. Each runs only when its flag of
// gUpdateFlags is set.
#pragma once

// Before flashing. Only the FTP port range can stop the update (0 or -1).
int UpdateFTPPassivePortRange(void);
void UpdateRsyncdConf(void);
void CheckAndUpdateRsyncdSecrets(void);
void CheckAndUpdateSmmspGroup(void);
void ConvertUSBBackupToLocalBackup(void);
void ConvertNetBackupConfig(void);
// Moves each network backup set's "configbackup.dss" into its "@app"
// folder (also run by ConvertNetBackupConfig).
void MoveNetBackupConfigBackup(void);
void UpdateCodepageKey(const char *key);

// After flashing, with the database started: 0 always.
int UpdatePgsqlDatabases(void);
