// Partitions of the system disk.
#pragma once

// Size in sectors of partition number of disk ("hda" or "/dev/hda"), with
// its first sector in *start and its partition id in *id, as sfdisk lists
// it; -1 when it cannot be told. The disk name must be lower-case letters
// and digits.
long long RCPartitionConfigs(int partition, const char *disk, unsigned *start, unsigned *id);
