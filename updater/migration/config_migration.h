// The configuration migration after a successful flash: the configuration
// left by the running build is brought up to the new build.
#pragma once

// 0, or -1 when a step whose failure matters failed (the remaining steps
// still ran); the caller then rolls the flash back.
int UPDTUpdateConfig(void);

// A user account that took the name of a system account (uid above 1024)
// is copied to the first free name<n> with its passwords, so that the
// system account can be added; the account itself stays. 0 or -1.
int CopyConflictingUser(const char *name);
// The Samba shares' "ftp write only" flag becomes the three "ftp disable"
// flags. 0, or -1 with smb.conf as it was.
int ConvertFTPWriteOnlyFlag(void);
// The addresses the FTP service denies move to the auto-block list. 0 or -1.
int AutoBlockConvertFTPBlockIP(void);
