// The check of the patch against the running appliance, before anything is
// written.
#pragma once

// 0 when the patch may be installed, else the result code (UpgradeResult):
// 6, 7, 8, 9, 10, 12, 13, 16 or 22. Also sets gSaveOldConfig,
// gRecoverFISDir, gMtdDriverBuffer and, outside the ramdisk, gUpdateFlags.
int ErrUPDTIAnalyze_WholeSystem(void);
