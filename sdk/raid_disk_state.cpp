/*
 * Classifies a member disk by testing its state text for words in a fixed order. "faulty" wins
 * over "error", and "error" wins over "in_sync"; only a spare needs the slot text.
 */
#include <cstring>

#include "raid_disk_state.h"
#include "velt/raid.h"

int RaidIDiskStateOf(const char *stateLine, const char *slotLine) {
  if (std::strstr(stateLine, "faulty") != nullptr) return VELT_RAID_DISK_FAULTY;
  if (std::strstr(stateLine, "error") != nullptr) return VELT_RAID_DISK_ERROR;
  if (std::strstr(stateLine, "in_sync") != nullptr) return VELT_RAID_DISK_IN_SYNC;
  // A state that holds none of the four words counts as in sync.
  if (std::strstr(stateLine, "spare") == nullptr) return VELT_RAID_DISK_IN_SYNC;
  if (slotLine == nullptr) return -1;
  // A slot that reads "none" gives a plain spare; any other slot text gives a spare in a slot.
  return std::strstr(slotLine, "none") != nullptr ? VELT_RAID_DISK_SPARE : VELT_RAID_DISK_SPARE_IN_SLOT;
}
