#include "updater_state.h"

char gszVolume[32] = "/volume1";
char gszPatchDir[256];
char gszDevMtdPartition[10];
PATCHINFO gPatchInfo[kPlanRecords];
PartitionDeviceMap gDevMap[kPlanRecords];
int gPartitionCount;
int gIsVondel;
int gRamdisk;
int gGroupUpdate;
int gMtdDriverBuffer = 1;
int gRecoverFISDir;
int gSaveOldConfig;
