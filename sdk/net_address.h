// The IPv4 host-address check of the network functions, as far as the
// FTP-file functions need it. The network functions provide it; until they
// do, it refuses every text loudly.
#pragma once

// 1 when text is a dotted IPv4 host address (first number 1 to 223 but not
// 127, last 0 to 254), else 0 with 0x1000.
int VELTNetIsIPAddr(const char *text);
