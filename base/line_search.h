// Internal to the base library: the first pass of the line writers, which
// finds the line to change before the rewrite copies the file.
#pragma once

#include <cstdio>

// Reads input from its start and stores in lineNumber the number (from 1)
// of the first line VLIBFileLineMatch accepts (OP_FIND_LAST: the last), or
// 0 when none does; then rewinds input. False with VLIB_ERR_READ when
// reading failed.
bool VLIBIFindMatchingLine(std::FILE *input, const char *pattern, int flags, int &lineNumber);
