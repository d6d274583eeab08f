// The last look at a plan before any flash is touched. The moving of
// partitions assumes that table order is flash order, which not every
// edition's table keeps; a plan that would overlap partitions or leave the
// flash must fail here rather than destroy data.
#include <syslog.h>

#include <cstdint>

#include "flash_plan.h"

int UPDTPlanIsSound(const PATCHINFO *records, int count, uint32_t flashStart, uint32_t flashSize) {
  const uint64_t flashEnd = uint64_t{flashStart} + flashSize;
  int sound = 1;
  for (int i = 0; i < count; ++i) {
    const PATCHINFO &record = records[i];
    const uint64_t end = uint64_t{record.start} + record.size;
    if (record.start < flashStart || end > flashEnd) {
      syslog(LOG_ERR, "%s(%d): [%s] at 0x%08X size 0x%08X lies outside the flash 0x%08X-0x%08llX", __func__, __LINE__,
             record.name, record.start, record.size, flashStart, static_cast<unsigned long long>(flashEnd));
      sound = 0;
    }
    if (record.datalen > record.size) {
      syslog(LOG_ERR, "%s(%d): [%s] holds 0x%08X bytes, more than its size 0x%08X", __func__, __LINE__, record.name,
             record.datalen, record.size);
      sound = 0;
    }
    for (int j = i + 1; j < count; ++j) {
      const PATCHINFO &other = records[j];
      if (record.start < uint64_t{other.start} + other.size && other.start < end) {
        syslog(LOG_ERR, "%s(%d): [%s] and [%s] overlap", __func__, __LINE__, record.name, other.name);
        sound = 0;
      }
    }
  }
  return sound;
}
