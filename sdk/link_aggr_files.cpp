/*
 * Keeps "<ifcfg>.saved" copies for rollback and copies files whole, running cp and mv through
 * VELTProcExec, where 0 means the command succeeded.
 */
#include <unistd.h>

#include "link_aggr.h"
#include "vlib/proc.h"

namespace {
std::string SavedPath(const char *interfaceName) { return LinkAggrIfcfgPath(interfaceName) + ".saved"; }
}  // namespace

bool LinkAggrIfcfgSave(const char *interfaceName) {
  std::string saved = SavedPath(interfaceName);
  // Dropping the old copy first means a failed cp can never leave an earlier copy for Restore.
  unlink(saved.c_str());
  if (VELTProcExec("/bin/cp", "-f", LinkAggrIfcfgPath(interfaceName).c_str(), saved.c_str()) == 0) return true;
  unlink(saved.c_str());  // a partial copy must never be put back
  return false;
}

void LinkAggrIfcfgRestore(const char *interfaceName) {
  std::string saved = SavedPath(interfaceName);
  // No copy means this member was never saved, so its file stays as it is.
  if (access(saved.c_str(), F_OK) != 0) return;
  VELTProcExec("/bin/mv", "-f", saved.c_str(), LinkAggrIfcfgPath(interfaceName).c_str());
}

void LinkAggrIfcfgForgetSaved(const char *interfaceName) { unlink(SavedPath(interfaceName).c_str()); }

bool LinkAggrFileCopy(const std::string &from, const std::string &to) {
  std::string copying = to + ".copying";
  // A failed copy or move removes the ".copying" file, leaving to untouched.
  if (VELTProcExec("/bin/cp", "-f", from.c_str(), copying.c_str()) != 0) {
    unlink(copying.c_str());
    return false;
  }
  if (VELTProcExec("/bin/mv", "-f", copying.c_str(), to.c_str()) != 0) {
    unlink(copying.c_str());
    return false;
  }
  return true;
}
