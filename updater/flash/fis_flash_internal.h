// Helpers shared by the FIS flashing steps.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "flash/flash_io.h"
#include "patch_folder.h"

#include "velt/mtd.h"

// The directory partition's name in the directory and the device map.
inline constexpr const char *kFISDirectoryName = "FIS Directory";

// The name of a directory entry (its 16 bytes need not end in a NUL).
std::string UPDTEntryName(const FISEntry &entry);

// Runs "/bin/dd if=<input> of=<output> bs=<blockSize>" with both paths
// quoted (and " count=<blockCount>" when blockCount is above 0), logged
// first under caller. 0 or -1.
int UPDTRunDd(const char *caller, const std::string &input, const std::string &output, int blockSize,
              int64_t blockCount = 0);

// Rewrites the FIS directory entry of the partition named name (cut to 15
// characters) with its place, size and data length. 0 or -1.
int UPDTRewriteFISEntry(const char *name, uint32_t flashBase, uint32_t size, uint32_t dataLength);

// Writes the flashing progress: 60 + 40 * gDoneBytes / gTotalBytes.
void UPDTReportFlashProgress(void);

// A descriptor of the flash layer, closed when it goes out of scope.
class FlashDescriptor {
 public:
  FlashDescriptor(const char *path, int flags) : fd_(FlashOpen(path, flags)) {}
  ~FlashDescriptor() {
    if (fd_ >= 0) FlashClose(fd_);
  }
  FlashDescriptor(const FlashDescriptor &) = delete;
  FlashDescriptor &operator=(const FlashDescriptor &) = delete;
  // Descriptor 0 is a valid one: the updater may start with standard input closed.
  bool open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Reads up to length bytes, retrying after interruptions and short reads
// until the end of the file. The count read, or -1.
ssize_t UPDTReadUpTo(int fd, char *buffer, size_t length);

// Unlocks the whole partition on device and erases it. 0 or -1 (logged
// under caller).
int UPDTUnlockAndErase(const char *caller, const char *device);

// Puts the saved copy of the partition that entry describes (as before
// flashing) back: its old place and size in the driver, unlock, erase, the
// copy, a read-back against the copy, and its old directory entry. With
// onlyWhenChanged, a partition that already reads back as its copy is left
// alone. 0 or -1 (logged under caller).
int UPDTRestoreSavedPartition(const char *caller, const FISEntry &entry, bool onlyWhenChanged);
