/*
 * Runs the last steps of an update. The system archive leaves the patch folder by "mv" through the
 * quoting and formatting helpers. The normal-shutdown mark is touched with std::system, and its
 * results are not checked.
 */
#include "finishing_steps.h"

#include <sys/stat.h>
#include <syslog.h>

#include <cstdlib>
#include <string>

#include "patch_folder.h"
#include "shell_command.h"
#include "update_execute.h"
#include "updater_state.h"
#include "velt/model.h"
#include "vlib/str.h"

void UPDTMoveSystemArchive(void) {
  std::string archive = UPDTPatchFilePath(kSystemArchive);
  struct stat status;
  // A missing archive is not an error: nothing moves and nothing is logged.
  if (stat(archive.c_str(), &status) != 0) return;
  std::string target = std::string(gszVolume) + "/" + kMovedSystemArchive;
  char command[kShellCommandSize];
  // A command that does not fit is never run: a failed move all the same.
  if (UPDTFormatCommand(command, sizeof command, "/bin/mv -f %s %s", ShellQuoted(archive).c_str(),
                        ShellQuoted(target).c_str()) != 0 ||
      UPDTExecute(command) != 0)
    syslog(LOG_ERR, "%s(%d): mv %s to %s/%s fail.", "main", __LINE__, kSystemArchive, gszVolume, kMovedSystemArchive);
}

void UPDTMarkNormalShutdown(void) {
  if (gRamdisk) {
    // From the ramdisk the system partition must be mounted first: "/dev/md0" with RAID support,
    // else "/dev/hda1".
    std::system(VELTConfSupportRaid() ? "mount /dev/md0 /tmpRoot" : "mount /dev/hda1 /tmpRoot");
    std::system("touch /tmpRoot/.NormalShutdown");
  } else {
    std::system("touch /.NormalShutdown");
  }
}
