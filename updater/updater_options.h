// The command line: "updater [-h][-g][-v vol]".
#pragma once

enum class OptionsOutcome {
  kRun,        // go on with the update
  kHelpShown,  // "-h": the usage lines were printed; exit 0
  kBadOption,  // logged; exit with kBadOptionStatus
};

// Parses argv with getopt ("hgv:"), setting gGroupUpdate and gszVolume.
// "-v" must name an existing folder by an absolute path that fits
// gszVolume.
OptionsOutcome UPDTParseOptions(int argc, char **argv);
