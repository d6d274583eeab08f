// Internal to the FTP-file functions: reading names from the chroot list
// and rewriting it safely, and the address field of a deny line.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// The next name of the chroot list (comment and empty lines skipped, the
// line break cut): 1, 0 at the end, -1 on a read error.
int FtpIReadChrootName(std::FILE *input, std::string &name);

// Rewrites the chroot list from input (NULL: the list is missing and is
// created with mode 0644): every name for which keep says yes is copied,
// then append writes what it adds. The new list is a temporary file beside
// it, synced, given the old list's permission bits and renamed over it; a
// failure leaves the list as it was. 0 or -1 (0x0900, 0x0A00, 0x0B00,
// 0x2700, 0x2800).
int FtpIRewriteChrootList(std::FILE *input, const std::function<bool(const std::string &)> &keep,
                          const std::function<bool(std::FILE *)> &append);

// The address of a "/etc/hosts.deny" line: its second ":" field, trimmed;
// empty for comments, empty lines and lines without ":".
std::string ConnSecurityIDenyLineAddress(const char *line);

struct VLIBSZLIST;
// Renames users in the chroot list in one rewrite: the old names (compared
// without case) go and the new names are appended, so that a renamed user
// is never out of the list, also when the names differ only in case. New
// names must be listable (0x0D00). 0 or -1.
int FtpIRenameChrootUsers(const VLIBSZLIST *oldNames, const VLIBSZLIST *newNames);
