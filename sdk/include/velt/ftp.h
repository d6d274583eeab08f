// The FTP service's small files: the chroot list
// "/usr/velt/etc/ftpchroot.conf" (one user name per line; the FTP server
// locks these users into their home folders) and the connection deny file
// "/etc/hosts.deny" ("daemons: address" lines).
#pragma once

struct VLIBSZLIST;

inline constexpr const char *VELT_FTP_CHROOT_LIST = "/usr/velt/etc/ftpchroot.conf";
inline constexpr const char *VELT_HOSTS_DENY = "/etc/hosts.deny";
inline constexpr const char *VELT_HOSTS_DENY_TEMPORARY = "/etc/hosts.deny.tmp";

// Adds the names not yet listed (compared without case); the names that
// were listed already are removed from *names. Names that are empty, hold
// CR or LF or start with '#' are refused (0x0D00) with the list unchanged.
// 0 or -1.
int VELTFTPAddChrootUser(VLIBSZLIST **names);
// Rewrites the list without the given names (a missing list is 0). 0 or -1.
int VELTFTPDeleteChrootUser(VLIBSZLIST *names);
// Appends the listed names to *names: local names in case-insensitive
// order, then (with "enableduserhome" yes in "/etc/veltinfo.conf") the
// domain names. The count, 0 for a missing list, or -1.
int VELTFTPEnumChrootUser(VLIBSZLIST **names);
// Appends the IPv4 host addresses of "/etc/hosts.deny" to *addresses; the
// count or -1.
int ConnSecurityDenyIPEnum(VLIBSZLIST **addresses);
// Removes the lines of the given addresses from "/etc/hosts.deny": the
// number removed, or -1 (0x0D00 for NULL) with the file unchanged.
int ConnSecurityDenyIPDelete(VLIBSZLIST *addresses);
