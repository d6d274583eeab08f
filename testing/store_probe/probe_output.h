// What the store probe's parts share: writing a generated text file, and
// printing every lasting record of a store as hexadecimal key and value, so
// that the outputs of two builds compare byte for byte.
#pragma once

#include <string>
#include <sys/types.h>

#include "velt/bdb.h"

bool ProbeWriteText(const char *path, const std::string &text, mode_t mode);
// One line "<label> <key> <value>" per record; meta keys holding times or
// file identities, which differ between two builds of the same files, are
// left out.
void ProbePrintStore(const char *label, VELTBDB *store);
