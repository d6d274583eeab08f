// The larger steps of the configuration migration, each in a file of its
// own. Failures are logged by the step.
#pragma once

// The FTP service's "ftp" group and "ftp" and "anonymous" users, after
// copying user-made accounts of those names away. 0 or -1.
int UPDTAddFtpAccounts(void);
// The postfix, maildrop and dovecot accounts where they are missing.
void UPDTAddMailServiceAccounts(void);
// The old crontab jobs (database vacuum, removal of the HTML logs) go.
void UPDTCleanCrontab(void);
// The users' home folders in "/etc/passwd"; domain accounts are dropped.
void UPDTRewritePasswdHomes(void);
// "/etc/veltuser.conf" made anew from the local users.
void UPDTWriteVeltUserConf(void);
// The old configuration and logs saved into the volume, then the old boot
// files removed. 0 or -1.
int UPDTSaveOldConfig(void);
// The SqueezeCenter package's message files become links to the system's.
void UPDTLinkSqueezeCenterMessages(void);
