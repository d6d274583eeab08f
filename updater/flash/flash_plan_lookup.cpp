// Name lookups shared by the flash paths.
#include <strings.h>
#include <syslog.h>

#include "flash_plan.h"
#include "updater_state.h"

int GetIdxByName(const char *name, const FISEntry *entries, int count) {
  if (name == nullptr || entries == nullptr) {
    syslog(LOG_ERR, "%s(%d): parameter error", __func__, __LINE__);
    return -1;
  }
  // Case-insensitive and bounded by the name field's size, so a name that fills the field without
  // a terminator still compares; the first match wins.
  for (int i = 0; i < count; ++i)
    if (strncasecmp(entries[i].name, name, sizeof entries[i].name) == 0) return i;
  syslog(LOG_ERR, "%s(%d): unknown partition name [%s]", __func__, __LINE__, name);
  return -1;
}

const char *SzUPDTGetDeviceByName(const char *name) {
  if (name == nullptr) {
    syslog(LOG_ERR, "%s(%d): parameter error", __func__, __LINE__);
    return nullptr;
  }
  // Stops at the first pair with a null name, the zero record UPDTChooseFlashLayout leaves after
  // the table.
  for (const PartitionDeviceMap *pair = gDevMap; pair->name != nullptr; ++pair)
    if (strcasecmp(pair->name, name) == 0) return pair->device;
  syslog(LOG_ERR, "%s(%d): unknown partition name [%s]", __func__, __LINE__, name);
  return nullptr;
}
