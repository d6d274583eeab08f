// Internal to the rsync-account functions: what may go into the daemon's
// files, and the new "auth users" line of a change.
#pragma once

#include <optional>
#include <string>

inline constexpr const char *kRsyncSource = "sdk/netbackup";
inline constexpr const char *kAuthUsersKey = "auth users =";

// A name that fits a secrets line and a list entry: 1 to 14 bytes, none of
// ',', ':', blanks, '#', CR or LF.
bool RsyncINameIsValid(const char *name);
// A password text that stays on its line: no CR or LF.
bool RsyncIPasswordIsValid(const char *password);

// The "auth users" line after one change of rsync names: nullopt when the
// change has nothing to write (an add of a listed name, a delete without a
// line); the line to append when appendLine is set; error set when the
// configuration cannot be read or the line would pass 127 characters.
struct RsyncIAuthUsersPlan {
  bool failed = false;
  bool appendLine = false;
  std::optional<std::string> line;
};
RsyncIAuthUsersPlan RsyncIPlanAuthUsers(const char *oldName, const char *newName, int operation);
