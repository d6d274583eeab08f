// The two requests the single chip's driver answers on "/dev/mtd0": its
// partition table, and format plus partition.
#include <fcntl.h>
#include <syslog.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "fis_flash_internal.h"
#include "flash_plan.h"
#include "msys_flash.h"
#include "updater_state.h"

namespace {

constexpr const char *kChipDevice = "/dev/mtd0";

}  // namespace

std::string UPDTMSysDevicePath(int partition) { return "/dev/mtd" + std::to_string(partition); }

int UPDTMSysGetPartitionInfo(FISEntry *table) {
  std::memset(table, 0, kMSysTableBytes);
  FlashDescriptor chip(kChipDevice, O_RDWR);
  if (!chip.open()) {
    syslog(LOG_ERR, "%s(%d): fail to open /dev/mtd0, errno = %d", __func__, __LINE__, errno);
    return -1;
  }
  MTDChipPartition partitions[kMTDChipPartitions] = {};
  if (FlashIoctl(chip.fd(), MTD_VENDOR_READ_CHIP_TABLE, partitions) != 0) {
    syslog(LOG_ERR, "%s(%d): fail to get partition information, errno = %d", __func__, __LINE__, errno);
    return -1;
  }
  uint32_t flashBase = 0;
  for (int i = 0; i < kMSysPartitions; ++i) {
    // The low-end edition's plan has fewer records: the rest stay unnamed.
    if (gPatchInfo[i].name != nullptr) std::strncpy(table[i].name, gPatchInfo[i].name, sizeof table[i].name - 1);
    table[i].flash_base = flashBase;
    table[i].size = partitions[i].size;
    table[i].data_length = partitions[i].data_length;
    // A driver that reports more data than a partition holds would give the
    // plan blocks the partition does not have, and the backup a length no
    // copy of the partition can give back: the partition holds its size.
    if (table[i].data_length > table[i].size) {
      syslog(LOG_ERR,
             "%s(%d): partition %d [%s] has a data length of 0x%08X past its size of 0x%08X; its size is taken",
             __func__, __LINE__, i, table[i].name, table[i].data_length, table[i].size);
      table[i].data_length = table[i].size;
    }
    flashBase += partitions[i].size;
  }
  return kMSysPartitions;
}

int UPDTMSysFormat(const uint32_t *blockCounts, int count) {
  if (blockCounts == nullptr || count != kMSysPartitions) {
    syslog(LOG_ERR, "%s(%d): parameter error", __func__, __LINE__);
    return -1;
  }
  FlashDescriptor chip(kChipDevice, O_RDWR);
  if (!chip.open()) {
    syslog(LOG_ERR, "%s(%d): failed to open /dev/mtd0, errno = %d", __func__, __LINE__, errno);
    return -1;
  }
  if (FlashIoctlValue(chip.fd(), MTD_VENDOR_FORMAT_CHIP, kMSysUnits) != 0) {
    syslog(LOG_ERR, "%s(%d): failed to format, errno = %d", __func__, __LINE__, errno);
    return -1;
  }
  // The driver reads the counts; its interface takes a pointer to writable memory.
  uint32_t counts[kMSysPartitions];
  std::memcpy(counts, blockCounts, sizeof counts);
  if (FlashIoctl(chip.fd(), MTD_VENDOR_PARTITION_CHIP, counts) != 0) {
    syslog(LOG_ERR, "%s(%d): failed to partition, errno = %d", __func__, __LINE__, errno);
    return -1;
  }
  return 0;
}
