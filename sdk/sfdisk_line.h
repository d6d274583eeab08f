// One partition line of "sfdisk -l -uS": device, start, end, sectors, id and
// at least one further column, separated by blanks and tabs.
#pragma once

// true with the start sector, the id (hexadecimal) and the size in sectors.
bool RCISfdiskLineParse(const char *line, unsigned *start, unsigned *id, long long *sectors);
