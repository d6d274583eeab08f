/*
 * Opens target's work file at target plus ".tmp", for example /etc/passwd.tmp.
 */
#include <string>

#include "velt/store.h"

FILE *VELTStoreTmpFileOpen(const char *target, int secret) {
  return VELTStoreTmpFileOpenAt(target, (std::string(target) + ".tmp").c_str(), secret);
}
