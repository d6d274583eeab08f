// The flash layout of the model edition: which partitions the update
// writes, the image file of each in the patch folder, and their devices.
#pragma once

#include "flash_plan.h"

inline constexpr int kStandardPartitionCount = 8;
inline constexpr int kVondelPartitionCount = 6;

extern const PATCHINFO StandardPartitionTable[kStandardPartitionCount];
extern const PATCHINFO VondelPartitionTable[kVondelPartitionCount];
extern const PartitionDeviceMap StandardDeviceMap[kStandardPartitionCount];
extern const PartitionDeviceMap VondelDeviceMap[kVondelPartitionCount];

// Fills gszDevMtdPartition, gPatchInfo, gDevMap, gPartitionCount and
// gIsVondel for the low-end edition (isVondel non-zero) or the standard one,
// and logs the choice.
void UPDTChooseFlashLayout(int isVondel);
