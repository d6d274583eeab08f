/*
 * Reads the FIS directory with two calls to VELTMTDGetPartitionInfo. The first call passes no
 * buffer and only learns how many bytes the entries take. The second fills a malloc'd buffer of
 * that size and returns the entry count, which is logged together with each entry.
 */
#include "fis_directory.h"

#include <syslog.h>

#include <cerrno>
#include <cstdlib>

#include "flash_plan.h"
#include "upgrade_result.h"
#include "updater_state.h"

int UPDTReadFISDirectory(FISEntry **entries, int *count) {
  int bytes = 0;
  if (VELTMTDGetPartitionInfo(gszDevMtdPartition, nullptr, 0, &bytes) < 0) {
    syslog(LOG_ERR, "%s(%d): fail to get partition info", "main", __LINE__);
    return UPGRADE_ERR_PARTITION_TABLE;
  }
  // An empty directory still gets a buffer of its own, so that the caller
  // always has one to free.
  int capacity = bytes > 0 ? bytes : static_cast<int>(sizeof(FISEntry));
  auto *buffer = static_cast<FISEntry *>(std::malloc(capacity));
  if (buffer == nullptr) {
    syslog(LOG_ERR, "%s(%d): malloc fail, errno = %d", "main", __LINE__, errno);
    return UPGRADE_ERR_NO_SPACE;
  }
  // The capacity is passed so the call knows how much room the buffer has.
  int entryCount = VELTMTDGetPartitionInfo(gszDevMtdPartition, buffer, capacity, &bytes);
  if (entryCount < 0) {
    syslog(LOG_ERR, "%s(%d): fail to get partition info", "main", __LINE__);
    // The buffer is freed on this path, so the caller owns memory only when the result is
    // UPGRADE_SUCCESS.
    std::free(buffer);
    return UPGRADE_ERR_PARTITION_TABLE;
  }
  syslog(LOG_ERR, "number of partitions = [%d]", entryCount);
  for (int i = 0; i < entryCount; ++i)
    syslog(LOG_ERR, "[%s]  0x%08lX  0x%08lX  0x%08lX\n", buffer[i].name,
           static_cast<unsigned long>(buffer[i].flash_base), static_cast<unsigned long>(buffer[i].size),
           static_cast<unsigned long>(buffer[i].data_length));
  *entries = buffer;
  *count = entryCount;
  return UPGRADE_SUCCESS;
}
