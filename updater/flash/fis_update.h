// The update of a flash with a RedBoot FIS directory, from the repair of an
// old directory to the removal of the work folder: the migration steps that
// must come first, reading the directory, planning, backup, writing, the
// configuration migration and, on failure, the rollback.
#pragma once

#include "update_progress.h"

// Runs in the patch folder; sets *stage as it goes. Returns the result code
// (UpgradeResult): 0, 15, 16, 17, 18, 19, 20 or 21. When a rollback fails
// the work folder "b@ckup" is kept (and its path logged).
int UPDTFisUpdate(UpdateStage *stage);
