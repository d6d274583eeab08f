/*
 * Reads the current "auth users" line of the rsync daemon's configuration and splits its comma
 * list. It applies one add, change or delete of a name, matched without regard to case, then
 * rebuilds the line. A rebuilt line over VELT_RSYNC_AUTH_LINE_MAX is refused.
 */
#include <strings.h>
#include <syslog.h>

#include <string>
#include <vector>

#include "rsync_internal.h"
#include "velt/rsync.h"
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/str.h"

constexpr const char *kSource = "rsync_plan_auth_users";

namespace {

// An empty list gives no names; "a,,b" yields an empty middle name and a trailing comma an empty
// last one.
std::vector<std::string> SplitNames(std::string list) {
  std::vector<std::string> names;
  if (list.empty()) return names;
  for (size_t start = 0;;) {
    size_t comma = list.find(',', start);
    names.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return names;
    start = comma + 1;
  }
}

// Index of the first name equal to name ignoring case, or -1; a null name matches nothing.
int FindName(const std::vector<std::string> &names, const char *name) {
  if (name == nullptr) return -1;
  for (size_t i = 0; i < names.size(); ++i)
    if (strcasecmp(names[i].c_str(), name) == 0) return static_cast<int>(i);
  return -1;
}

}  // namespace

RsyncIAuthUsersPlan RsyncIPlanAuthUsers(const char *oldName, const char *newName, int operation) {
  RsyncIAuthUsersPlan plan;
  // Long enough for any line this code writes; a longer one is read whole
  // and refused below.
  char line[1024];
  // A negative result is a read error, 0 means no such line, and a positive result means line
  // holds it.
  int found = VLIBFileGetLine(VELT_RSYNCD_CONF, kAuthUsersKey, line, sizeof line, 0);
  if (found < 0) {
    syslog(LOG_ERR, "%s %s(%d): VLIBFileGetLine(szStrFile=[%s], szKey=[auth users]) failed", kRsyncSource, __func__,
           __LINE__, VELT_RSYNCD_CONF);
    plan.failed = true;
    return plan;
  }
  if (found == 0) {
    if (operation != VELT_RSYNC_DELETE) {
      plan.appendLine = true;
      plan.line = std::string("auth users = ") + newName;
    }
    return plan;
  }
  // Keeps what follows the first '=': "auth users = alice,bob" gives " alice,bob", which is
  // trimmed to "alice,bob" and split into alice and bob.
  std::string list = std::string(line).substr(std::string(line).find('=') + 1);
  std::vector<char> trimmed(list.begin(), list.end());
  trimmed.push_back('\0');
  VLIBStrTrimSpace(trimmed.data(), nullptr);
  std::vector<std::string> names = SplitNames(trimmed.data());
  int oldAt = FindName(names, oldName), newAt = FindName(names, newName);
  if (operation == VELT_RSYNC_ADD) {
    // Adding a name already listed returns a plan with no line, so nothing is written.
    if (newAt >= 0) return plan;
    names.push_back(newName);
  } else if (operation == VELT_RSYNC_CHANGE) {
    // A change keeps the renamed entry's position; an unlisted old name appends the new one
    // instead.
    if (oldAt >= 0) {
      names[oldAt] = newName;
    } else {
      names.push_back(newName);
    }
  } else if (oldAt >= 0) {
    // Any operation other than ADD or CHANGE is handled as a delete.
    names.erase(names.begin() + oldAt);
  } else {
    // The line is still rebuilt and returned unchanged in this case.
    syslog(LOG_ERR, "%s %s(%d): SzVLIBSzListRemove() failed!! szOldName=%s", kRsyncSource, __func__, __LINE__, oldName);
  }
  std::string rebuilt = "auth users =";
  // The first name follows a space after "=" and the rest follow commas, e.g. "auth users =
  // alice,bob". Deleting the only name leaves "auth users =".
  for (size_t i = 0; i < names.size(); ++i) rebuilt += (i == 0 ? " " : ",") + names[i];
  if (rebuilt.size() > static_cast<size_t>(VELT_RSYNC_AUTH_LINE_MAX)) {
    syslog(LOG_ERR, "%s %s(%d): auth users line would pass %d characters", kRsyncSource, __func__, __LINE__,
           VELT_RSYNC_AUTH_LINE_MAX);
    VLIBErrSet(VLIB_ERR_BUFFER_SIZE, kSource, __LINE__);
    plan.failed = true;
    return plan;
  }
  plan.line = rebuilt;
  return plan;
}
