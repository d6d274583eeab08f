// The process-wide state of one update run: what the options, the model
// edition and the analysis decided, read by every stage.
#pragma once

#include "flash_plan.h"

// One partition of the edition's table and the MTD device it lives on. A
// pair with a null name ends a map.
struct PartitionDeviceMap {
  const char *name;
  const char *device;
};

// The plan holds at most 8 partitions and a zero record that ends it.
inline constexpr int kPlanRecords = 9;

extern char gszVolume[32];           // work volume, "-v" (default "/volume1")
extern char gszPatchDir[256];        // absolute path of the patch folder
extern char gszDevMtdPartition[10];  // device of the FIS directory partition
extern PATCHINFO gPatchInfo[kPlanRecords];
extern PartitionDeviceMap gDevMap[kPlanRecords];
extern int gPartitionCount;   // 8 (standard) or 6 (low-end edition)
extern int gIsVondel;         // the appliance is of the low-end edition
extern int gRamdisk;          // running from the installer's ramdisk
extern int gGroupUpdate;      // "-g": no analysis, backup, rollback or migration
extern int gMtdDriverBuffer;  // the flash driver's buffer is used (cleared for old builds)
extern int gRecoverFISDir;    // the FIS directory must be repaired first
extern int gSaveOldConfig;    // an early single-disk model keeps its old configuration
