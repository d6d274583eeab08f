/*
 * Reads version keys from a key-value file into a VersionFile, mapping each key index to its name,
 * field and size.
 */
#include "version_file.h"

#include <cstring>

#include "vlib/file.h"

const char *SzUPDTVersionKeyName(VersionKey key) {
  static const char *const kNames[VERSION_KEY_COUNT] = {"unique",     "majorversion", "minorversion",
                                                        "buildphase", "buildnumber",  "extractsize"};
  return key >= 0 && key < VERSION_KEY_COUNT ? kNames[key] : "";
}

int UPDTReadVersionFile(const char *path, VersionFile *version, VersionKey first, VersionKey last) {
  std::memset(version, 0, sizeof *version);
  char *fields[VERSION_KEY_COUNT] = {version->unique,     version->majorVersion, version->minorVersion,
                                     version->buildPhase, version->buildNumber,  version->extractSize};
  const int sizes[VERSION_KEY_COUNT] = {sizeof version->unique,       sizeof version->majorVersion,
                                        sizeof version->minorVersion, sizeof version->buildPhase,
                                        sizeof version->buildNumber,  sizeof version->extractSize};
  // Keys are read in order from first to last. The index of the first read that gives 0 or less is
  // returned with its field emptied, or VERSION_KEY_COUNT when every read succeeds. For example,
  // first 1 and last 4 failing on buildphase returns 3.
  for (int key = first; key <= last; ++key) {
    if (VLIBFileGetKeyValue(path, SzUPDTVersionKeyName(static_cast<VersionKey>(key)), fields[key], sizes[key], 0) <=
        0) {
      fields[key][0] = '\0';
      return key;
    }
  }
  return VERSION_KEY_COUNT;
}
