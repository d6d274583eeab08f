// Network-backup accounts of the appliance's rsync daemon: the allowed
// names on the "auth users" line of "/etc/rsyncd.conf" and the
// "name:password" lines of "/etc/rsyncd.secrets" (mode 0640, owner 0, group
// 25). Only "root", "admin" and "rsync" may be such accounts; "admin" is
// always presented to rsync as "root". Each change stops the daemon, edits
// the files and starts it again.
#pragma once

inline constexpr const char *VELT_RSYNCD_CONF = "/etc/rsyncd.conf";
inline constexpr const char *VELT_RSYNCD_SECRETS = "/etc/rsyncd.secrets";
inline constexpr const char *VELT_RSYNCD_SCRIPT = "/usr/velt/etc/rc.d/S84rsyncd.sh";
// The salt of the network-backup password hash (traditional DES crypt: its
// first two characters count).
inline constexpr const char *VELT_NETBKP_CRYPT_SALT = "kelb";

// Limits of the daemon's lines: a name of 1 to 14 bytes without ',', ':',
// blanks, '#' or line breaks; the whole "auth users" line 127 characters.
inline constexpr int VELT_RSYNC_NAME_MAX = 14;
inline constexpr int VELT_RSYNC_AUTH_LINE_MAX = 127;

enum : int {
  VELT_RSYNC_ADD = 1,     // add an account
  VELT_RSYNC_CHANGE = 2,  // change an account's password or rename it
  VELT_RSYNC_DELETE = 3,  // delete an account
};

// Applies one account change (operation 1 needs the new name and password,
// 2 the old and new names and password, 3 the old name). Names and
// passwords are checked before the daemon is stopped; after a failed edit
// the daemon stays stopped. 0 or -1.
int VELTNetBackupSetServerPasswd(const char *oldName, const char *newName, const char *password, int operation);
// Edits the "auth users" line for one change (rsync names). 0 or -1.
int NetBackupSetAuthUser(const char *oldName, const char *newName, int operation);
// Writes newName's secrets line in place of oldName's (appends it when
// oldName is NULL or has none). 0 or -1.
int NetBackupSetRsyncdSecrets(const char *oldName, const char *newName, const char *password);
// Removes name's secrets line (none is fine). 0 or -1.
int NetBackupDelSecret(const char *name);
// The password text of an account ("admin" reads "root"), cut to size. 0 or -1.
int VELTNetBackupGetServerPasswd(const char *name, char *buffer, int size);
// The crypt() hash of text with the network-backup salt, cut to size. 0 or -1.
int VELTNetBkpCryptPass(const char *text, char *buffer, int size);
// 1 for "root", "admin" or "rsync" in any letter case, else 0.
int NetBackupIsReservedName(const char *name);
