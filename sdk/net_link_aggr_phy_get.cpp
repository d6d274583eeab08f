/*
 * Reads the first line of a bond's sysfs slaves file, splits it on blanks, tabs and newlines, and
 * pushes the names onto the caller's list. Every token is checked before any is pushed, so one bad
 * name gives -1 with nothing added. The result is the member count, 0 when the line holds no
 * names.
 */
#include <cstdio>

#include "net_checks.h"
#include "velt/net.h"
#include "vlib/error.h"
#include "vlib/str.h"
#include "vlib/szlist.h"

namespace {
constexpr const char *kSource = "net_link_aggr_phy_get";
}

int VELTNetLinkAggrPhyGet(const VELTLINKAGGR *aggregation, VLIBSZLIST **members) {
  // *members must already be allocated; the names are pushed onto it and the caller frees it.
  if (aggregation == nullptr || members == nullptr || *members == nullptr || !VELTINetIsNameField(aggregation->name)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  char path[64];
  std::snprintf(path, sizeof path, "/sys/class/net/%s/bonding/slaves", aggregation->name);
  std::FILE *slaves = std::fopen(path, "r");
  if (slaves == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  char line[1024];
  bool read = std::fgets(line, sizeof line, slaves) != nullptr;
  std::fclose(slaves);
  if (!read) {
    VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
    return -1;
  }
  // The names go into paths and commands later: all must pass before any
  // is handed out.
  VLIBSZLIST *tokens = PslVLIBSzListAlloc(1024);
  if (tokens == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  int count = VLIBStrTok(line, " \t\n", &tokens);
  for (int i = 0; i < count; ++i) {
    if (!VELTINetIsInterfaceName(SzVLIBSzListGet(tokens, i))) {
      VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
      // Setting count to -1 keeps the push loop below from running; the error code stays set.
      count = -1;
    }
  }
  for (int i = 0; i < count; ++i) {
    // A failed push makes the result -1 and ends the loop, but the names pushed before it stay in
    // the caller's list.
    if (VLIBSzListPush(members, SzVLIBSzListGet(tokens, i)) < 0) count = -1;
  }
  VLIBSzListFree(tokens);
  return count;
}
