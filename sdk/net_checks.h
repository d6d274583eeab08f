// Checks of what callers and the kernel's texts hand the network functions.
#pragma once

// 1 to 15 of [A-Za-z0-9_.-], not "." or "..": safe in a path, a settings
// key, a command argument and a kernel request.
bool VELTINetIsInterfaceName(const char *name);
// A name field of a record (16 bytes) holding such a name and its NUL.
bool VELTINetIsNameField(const char *field);
// A decimal MTU from 68 to 65535 and nothing else, into *mtu.
bool VELTINetMtuParse(const char *text, int *mtu);
