/*
 * Parses the updater's command line with getopt. It prints the usage for -h, sets gGroupUpdate for
 * -g and copies a checked -v volume into gszVolume. The outcome tells main whether to run, exit 0
 * or fail.
 */
#include "updater_options.h"

#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "updater_state.h"

namespace {

void PrintUsage() {
  std::puts("updater [-h][-g][-v vol]");
  std::puts(" -g: for group update");
  std::puts(" -v: specify an avaible volume for upgrade task.");
}

// The volume goes into file paths and shell commands: it must be an
// existing folder named by an absolute path that is kept whole.
bool IsUsableVolume(const char *volume) {
  // The length check keeps the later strcpy inside gszVolume: at most 31 characters plus the
  // terminator, so "/volume1" fits.
  if (volume[0] != '/' || std::strlen(volume) >= sizeof gszVolume) return false;
  struct stat status;
  return stat(volume, &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

OptionsOutcome UPDTParseOptions(int argc, char **argv) {
  int option;
  while ((option = getopt(argc, argv, "hgv:")) != -1) {
    switch (option) {
      case 'h':
        PrintUsage();
        return OptionsOutcome::kHelpShown;
      case 'g':
        gGroupUpdate = 1;
        break;
      case 'v':
        if (optarg == nullptr || optarg[0] == '\0') {
          syslog(LOG_ERR, "updater: invalid option for -v [mount_point]\n");
          return OptionsOutcome::kBadOption;
        }
        if (!IsUsableVolume(optarg)) {
          syslog(LOG_ERR,
                 "updater: volume [%s] is not an existing folder with an absolute path of at most %zu characters\n",
                 optarg, sizeof gszVolume - 1);
          return OptionsOutcome::kBadOption;
        }
        std::strcpy(gszVolume, optarg);
        break;
      default:
        // getopt returns '?' both for an unknown option and for -v without an argument; the letter
        // is in optopt.
        syslog(LOG_ERR, "updater: invalid option [%c]\n", optopt);
        return OptionsOutcome::kBadOption;
    }
  }
  return OptionsOutcome::kRun;
}
