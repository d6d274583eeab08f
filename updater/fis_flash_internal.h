// Helpers shared by the FIS flashing steps.
#pragma once

#include <cstdint>
#include <string>

#include "velt/mtd.h"

// The name of a directory entry (its 16 bytes need not end in a NUL).
std::string UPDTEntryName(const FISEntry &entry);

// "<patch folder>/b@ckup", and the saved copy "mtd_<name>" in it.
std::string UPDTWorkFolderPath(void);
std::string UPDTSavedCopyPath(const char *partitionName);
// "<patch folder>/<file>".
std::string UPDTPatchFilePath(const char *file);

// Runs "/bin/dd if=<input> of=<output> bs=<blockSize>" with both paths
// quoted, logged first under caller. 0 or -1.
int UPDTRunDd(const char *caller, const std::string &input, const std::string &output, int blockSize);

// Rewrites the FIS directory entry of the partition named name (cut to 15
// characters) with its place, size and data length. 0 or -1.
int UPDTRewriteFISEntry(const char *name, uint32_t flashBase, uint32_t size, uint32_t dataLength);

// Writes the flashing progress: 60 + 40 * gDoneBytes / gTotalBytes.
void UPDTReportFlashProgress(void);
