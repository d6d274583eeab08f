// Room on the system partition for unpacking the patch: the size of the RAID
// array "/dev/md0" on models that support RAID, else of partition 1 of
// "/dev/hda", which a later step grows on some disks.
#pragma once

#include <cstdint>

// Sectors partition 1 of "/dev/hda" is grown to where it can be grown.
inline constexpr int64_t kResizedSystemPartitionSectors = 722862;

// 1 when the system partition holds extractKilobytes plus 10240 kilobytes;
// 0 when it measurably does not; -1 when its size cannot be had (the RAID or
// partition query failed, logged), which is no measured shortage.
int CheckSystemPartitionSize(int64_t extractKilobytes);
// 1 when partition 1 of "/dev/hda", of sectors sectors now, will be grown
// to 722862 sectors (it is 273042 or 530082 sectors and partition 3 starts
// after sector 1333331), else 0.
int IsSystemPartitionResizeable(int64_t sectors);
