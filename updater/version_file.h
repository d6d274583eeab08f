// The "VERSION" files: the running system's "/etc.defaults/VERSION" and the
// patch folder's own. Each key is read within the longest value it may
// hold; a longer value counts as unreadable, as does an absent or empty one.
#pragma once

// The keys of a "VERSION" file in the order the analysis reads them.
enum VersionKey : int {
  VERSION_KEY_UNIQUE,
  VERSION_KEY_MAJOR,
  VERSION_KEY_MINOR,
  VERSION_KEY_BUILD_PHASE,
  VERSION_KEY_BUILD_NUMBER,
  VERSION_KEY_EXTRACT_SIZE,
  VERSION_KEY_COUNT,
};

// The values as read, each with room for its longest value and a NUL.
struct VersionFile {
  char unique[33];  // model identifier
  char majorVersion[5];
  char minorVersion[5];
  char buildPhase[17];
  char buildNumber[9];
  char extractSize[128];  // kilobytes needed to unpack the patch
};

// The key text of key ("unique", "majorversion", ...).
const char *SzUPDTVersionKeyName(VersionKey key);

// Reads the keys first to last (inclusive) of path into version, in order.
// Returns VERSION_KEY_COUNT when all were read, else the first key that is
// absent, empty, too long or unreadable; the keys before it are filled, the
// rest are empty texts.
int UPDTReadVersionFile(const char *path, VersionFile *version, VersionKey first, VersionKey last);
