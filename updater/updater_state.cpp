/*
 * Defines the run-wide state; the driver buffer defaults to on.
 */
#include "updater_state.h"

char gszVolume[32] = "/volume1";
char gszPatchDir[256];
int gIsVondel;
int gRamdisk;
int gGroupUpdate;
int gMtdDriverBuffer = 1;
int gRecoverFISDir;
int gSaveOldConfig;
