#include <cstring>

#include "velt/user.h"
#include "vlib/file.h"

int VELTGuestSupportGet() {
  // Read once: the factory default does not change while a program runs.
  static const int support = [] {
    char value[32];
    int found = VLIBFileGetKeyValue("/etc.defaults/veltinfo.conf", "guestsupport", value, sizeof value, 0);
    return found > 0 && strcmp(value, "no") == 0 ? 0 : 1;
  }();
  return support;
}
