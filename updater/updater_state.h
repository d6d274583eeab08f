// The process-wide state of one update run: what the options, the model
// edition and the analysis decided, read by every stage. The flash plan and
// its tables are the flash paths' own (flash_plan.h).
#pragma once

extern char gszVolume[32];     // work volume, "-v" (default "/volume1")
extern char gszPatchDir[256];  // absolute path of the patch folder
extern int gIsVondel;          // the appliance is of the low-end edition
extern int gRamdisk;           // running from the installer's ramdisk
extern int gGroupUpdate;       // "-g": no analysis, backup, rollback or migration
extern int gMtdDriverBuffer;   // the flash driver's buffer is used (cleared for old builds)
extern int gRecoverFISDir;     // the FIS directory must be repaired first
extern int gSaveOldConfig;     // an early single-disk model keeps its old configuration
