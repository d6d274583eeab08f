// The splitting loop shared by VLIBStrTok and VLIBStrSep.
#pragma once

#include "vlib/szlist.h"

using VLIBTOKENSTEP = char *(*)(char **text, const char *delimiters);

// Pushes every token that next cuts from a copy of text onto *list; returns
// their count, or -1 (0x0200 for the copy, recorded under source).
int VLIBIStrPushTokens(const char *text, const char *delimiters, VLIBSZLIST **list, VLIBTOKENSTEP next,
                       const char *source);
