// The FIS flashing steps run directly in a test body inside the appliance
// root, in the order the main flow runs them, with the process state the
// main flow would have set up.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "appliance_fixture.h"
#include "fis_directory.h"
#include "fis_flash.h"
#include "flash_layout.h"
#include "flash_plan.h"
#include "updater_state.h"

namespace fis_steps {

// The edition's tables and the patch folder as the current folder.
inline bool EnterPatchFolder(bool lowEnd, const char *folder = updater_fixture::kPatchFolder) {
  UPDTChooseFlashLayout(lowEnd ? 1 : 0);
  if (chdir(folder) != 0) return false;
  return getcwd(gszPatchDir, sizeof gszPatchDir) != nullptr;
}

// Reads the directory, plans, backs up, writes, and rolls back when writing
// failed; reports each step's result ("init=0 backup=0 patch=-1 rollback=0")
// and removes the work folder when the update succeeded.
inline std::string RunUpdate(bool lowEnd) {
  if (!EnterPatchFolder(lowEnd)) return "no patch folder";
  FISEntry *entries = nullptr;
  int count = 0;
  if (int code = UPDTReadFISDirectory(&entries, &count)) return "read=" + std::to_string(code);
  std::string steps = "init=" + std::to_string(UPDTInitPatchInfo(entries, count));
  if (steps == "init=0") {
    steps += " backup=" + std::to_string(UPDTBackupOldPartition(entries, count));
    if (steps.ends_with("backup=0")) {
      int patched = UPDTDoPatch(entries, count);
      steps += " patch=" + std::to_string(patched);
      if (patched < 0) steps += " rollback=" + std::to_string(UPDTRollBack(entries, count));
      else std::system("/bin/rm -rf b@ckup");
    }
  }
  std::free(entries);
  return steps;
}

}  // namespace fis_steps
