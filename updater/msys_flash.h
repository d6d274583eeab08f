// The update of a single flash chip of the "MSys" kind (no FIS directory).
#pragma once

#include "update_progress.h"

// The whole update on such a chip; sets *stage itself. Returns the result
// code (UpgradeResult): 0, 15, 17, 18, 19 or 20.
int UPDTMSysUpdate(UpdateStage *stage);
