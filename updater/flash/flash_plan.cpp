/*
 * Builds the flash plan from the FIS directory as read. UPDTInitPatchInfo takes the erase-block
 * size from the FIS Directory device into gEraseBlockSize, finds the flash extent, fills every
 * record of gPatchInfo through UPDTFillPlanRecord and checks the total block count. UPDTSettlePlan
 * then balances blocks and checks the result. Every block count divides by gEraseBlockSize, so it
 * must be set and non-zero before UPDTFillPlanRecord is called.
 */
#include "flash_plan.h"

#include <strings.h>
#include <sys/stat.h>
#include <syslog.h>

#include "updater_state.h"

uint32_t gEraseBlockSize;

namespace {

// Blocks rounded up: with 0x20000-byte blocks, 300000 bytes are two full blocks (262144) and 37856
// over, so three.
int32_t BlocksFor(uint64_t bytes) {
  return static_cast<int32_t>(bytes / gEraseBlockSize + (bytes % gEraseBlockSize != 0 ? 1 : 0));
}

}  // namespace

int32_t UPDTFillPlanRecord(PATCHINFO &record, const FISEntry &entry, const char *caller, const char *nameLabel) {
  // The 64-bit call: on the 32-bit appliance a plain stat fails on an image
  // of 2 GiB or more, which would pass for an absent image.
  struct stat64 image;
  int32_t blocks;
  if (stat64(record.file, &image) == 0) {
    record.datalen = static_cast<uint32_t>(image.st_size);
    blocks = BlocksFor(static_cast<uint64_t>(image.st_size));
    record.fneedupdate = 1;
  } else {
    syslog(LOG_ERR, "%s(%d): file [%s] not included in the patch package ", caller, __LINE__, record.file);
    // Without an image the partition keeps what it holds, and its current data length still counts
    // against its blocks.
    record.datalen = entry.data_length;
    blocks = BlocksFor(entry.data_length);
    record.fneedupdate = 0;
  }
  record.size = entry.size;
  record.start = entry.flash_base;
  // Whole blocks of the partition less those the data needs: 0x100000 bytes at 0x20000 give 8
  // blocks, and a 3-block image leaves a balance of 5; a negative balance means the image outgrows
  // its partition.
  record.balance = static_cast<int32_t>(record.size / gEraseBlockSize) - blocks;
  record.delta = 0;
  syslog(LOG_ERR,
         "PATCHINFO: %s[%s] file[%s] start = [0x%08X] size[0x%d] datalen=[0x%08X] nblock[%d] balance[%d] "
         "fneedupdate[%d]",
         nameLabel, record.name, record.file, record.start, record.size, record.datalen, blocks, record.balance,
         record.fneedupdate);
  return blocks;
}

int UPDTGetFlashExtent(const FISEntry *entries, int count, uint32_t *flashStart, uint32_t *flashSize) {
  uint32_t fisBase = 0, fisSize = 0, zImageBase = 0;
  for (int i = 0; i < count; ++i) {
    if (strncasecmp(entries[i].name, "FIS Directory", sizeof entries[i].name) == 0) {
      fisBase = entries[i].flash_base;
      fisSize = entries[i].size;
    } else if (strncasecmp(entries[i].name, "zImage", sizeof entries[i].name) == 0) {
      zImageBase = entries[i].flash_base;
    }
  }
  // Fails when no "FIS Directory" entry with a size was found or it does not lie above "zImage";
  // when names repeat, the last matching entry counts.
  if (fisSize == 0 || fisBase <= zImageBase) {
    syslog(LOG_ERR, "%s(%d): ulAddrMtd7 = %lx, ulAddrMtd0 = %lx, ulSizeMtd7 = %lx", "UPDTInitPatchInfo", __LINE__,
           static_cast<unsigned long>(fisBase), static_cast<unsigned long>(zImageBase),
           static_cast<unsigned long>(fisSize));
    syslog(LOG_ERR, "%s(%d): flashsize == 0", "UPDTInitPatchInfo", __LINE__);
    return -1;
  }
  // 64 bits: a directory at the top of the address space ends at 2^32.
  uint64_t size = uint64_t{fisBase} - zImageBase + fisSize;
  if (size == 0 || size > UINT32_MAX) {
    syslog(LOG_ERR, "%s(%d): flashsize == 0", "UPDTInitPatchInfo", __LINE__);
    return -1;
  }
  *flashStart = zImageBase;
  *flashSize = static_cast<uint32_t>(size);
  return 0;
}

int UPDTInitPatchInfo(const FISEntry *entries, int count) {
  if (entries == nullptr || count <= 0) {
    syslog(LOG_ERR, "%s(%d): parameter error ", __func__, __LINE__);
    return -1;
  }
  // The lookup goes through gDevMap, so it fails until UPDTChooseFlashLayout has filled it.
  const char *fisDevice = SzUPDTGetDeviceByName("FIS Directory");
  mtd_info_user info{};
  if (fisDevice == nullptr || VELTMTDGetDeviceInfo(fisDevice, &info, sizeof info) < 0) {
    syslog(LOG_ERR, "%s(%d): fail to get device info", __func__, __LINE__);
    return -1;
  }
  gEraseBlockSize = info.erasesize;
  if (gEraseBlockSize == 0) {
    syslog(LOG_ERR, "%s(%d): gEraseBlockSize == 0", __func__, __LINE__);
    return -1;
  }
  uint32_t flashStart = 0, flashSize = 0;
  if (UPDTGetFlashExtent(entries, count, &flashStart, &flashSize) < 0) return -1;
  syslog(LOG_ERR, "flashsize = 0x%08X, eraseblock = 0x%08X", flashSize, gEraseBlockSize);

  // Summed in 64 bits so that many block counts cannot overflow.
  int64_t totalBlocks = 0;
  for (int i = 0; i < gPartitionCount; ++i) {
    PATCHINFO &record = gPatchInfo[i];
    int index = GetIdxByName(record.name, entries, count);
    // A partition of the edition's table that the directory lacks stops the whole plan.
    if (index < 0) {
      syslog(LOG_ERR, "%s(%d): get idx of partition %d [%s] fail", __func__, __LINE__, i, record.name);
      return -1;
    }
    totalBlocks += UPDTFillPlanRecord(record, entries[index], "UPDTInitPatchInfo", "part");
  }
  // Example: an extent of 0xFC0000 bytes at 0x20000 per block holds 126 blocks, the most that the
  // partitions' data may need together.
  if (totalBlocks > flashSize / gEraseBlockSize) {
    syslog(LOG_ERR, "%s(%d): the binary size exceeds flash size limit(total = %d)", __func__, __LINE__,
           static_cast<int>(totalBlocks));
    return -1;
  }
  return UPDTSettlePlan(entries, count);
}

int UPDTSettlePlan(const FISEntry *entries, int count) {
  // Blocks move only when some partition is short; the extent is then read again, and the plan,
  // balanced or not, must pass UPDTPlanIsSound.
  if (UPDTNeedResize(gPatchInfo, gPartitionCount)) {
    syslog(LOG_ERR, "%s(%d): NEED RESIZE THE PARTITION", __func__, __LINE__);
    if (ErrUPDTAdjustPartitionSize(gPatchInfo, gPartitionCount) < 0) {
      syslog(LOG_ERR, "%s(%d): fail to resize", __func__, __LINE__);
      return -1;
    }
  }
  uint32_t flashStart = 0, flashSize = 0;
  if (UPDTGetFlashExtent(entries, count, &flashStart, &flashSize) < 0) return -1;
  return UPDTPlanIsSound(gPatchInfo, gPartitionCount, flashStart, flashSize) ? 0 : -1;
}
