// Putting one partition of the single chip back from its saved copy. The
// chip's driver erases as it writes, and the data length its table reports
// is what was last written from the partition's start. A partition is
// therefore written back without an erase ahead of it: first the bytes past
// its old data where they differ from the copy, then its old data from its
// start, as the update writes an image, so that the table ends with the old
// data length whatever the blocks past it hold. A recorded length of 0 for
// a copy that holds data cannot come back without losing that data to an
// erase: the data comes back, and the length is one write unit.
#pragma once

#include <cstdint>

#include "backup_record.h"

// Puts partition back as its saved copy and record have it; chipDataLength
// is the data length the chip's table reports now (-1 when not known). A
// partition that reads back as its copy, with the recorded data length, is
// left alone; one that cannot be read is written. The data length comes back
// to the byte where the chip writes single bytes, else at the end of its
// erase block; a length of 0 comes back only for a copy wholly erased (an
// erase), else as one write unit. With no data length recorded (a manifest of an older run)
// the partition is erased whole, unless chipErased, and gets the blocks of
// its copy up to its last one holding data. A written partition is read back
// against its copy. 0 or -1 (logged under caller).
int UPDTMSysPutBackPartition(const char *caller, int partition, const SavedCopyRecord &record, int64_t chipDataLength,
                             bool chipErased);
