/*
 * Describes the bond behind an interface name. Its members come from VELTNetLinkAggrPhyGet and are
 * added in sorted order through VELTNetLinkAggrOptSlaveAdd. The mode comes from the sysfs bonding
 * mode file, and for 802.3ad a partner check on the bonding state text. The record is zeroed
 * first, so an interface that is no bond returns 0 with every field but the name zero.
 */
#include <syslog.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "net/net_io.h"
#include "net_checks.h"
#include "net_texts.h"
#include "velt/net.h"
#include "vlib/error.h"
#include "vlib/szlist.h"

namespace {

constexpr const char *kSource = "net_link_aggr_get";

// The first line of the bond's mode file into line; false with the code set.
bool ReadModeLine(const char *bond, char *line, int size) {
  char path[64];
  std::snprintf(path, sizeof path, "/sys/class/net/%s/bonding/mode", bond);
  std::FILE *file = std::fopen(path, "r");
  if (file == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return false;
  }
  bool read = std::fgets(line, size, file) != nullptr;
  std::fclose(file);
  if (!read) VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
  return read;
}

// Each prefix is compared over its own length, so the trailing newline does not matter. For
// example, "balance-rr 0" matches none and gives VELT_BOND_NONE.
int ModeOf(const char *line) {
  if (std::strncmp(line, "802.3ad 4", 9) == 0) return VELT_BOND_8023AD;
  if (std::strncmp(line, "balance-alb 6", 13) == 0) return VELT_BOND_BALANCE_ALB;
  if (std::strncmp(line, "active-backup 1", 15) == 0) return VELT_BOND_ACTIVE_BACKUP;
  return VELT_BOND_NONE;
}

// The state text is found by appending the bond name to kNetBondingFolder. A text that cannot be
// opened counts as no partner.
bool PartnerKnown(const char *bond) {
  std::FILE *state = NetOpenText((std::string(kNetBondingFolder) + bond).c_str());
  if (state == nullptr) return false;
  bool known = VELTINetBondingPartnerKnown(state);
  std::fclose(state);
  return known;
}

}  // namespace

int VELTNetLinkAggrGet(const char *interfaceName, VELTLINKAGGR *aggregation) {
  if (interfaceName == nullptr || aggregation == nullptr || !VELTINetIsInterfaceName(interfaceName)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  std::memset(aggregation, 0, sizeof *aggregation);
  std::strncpy(aggregation->name, interfaceName, VELT_IFNAME_SIZE - 1);
  VLIBSZLIST *members = PslVLIBSzListAlloc(1024);
  if (members == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  // count is -1 on failure and 0 for an empty member line, and either way the loop does not run.
  // The loop stops at the first member the add rejects, for example a duplicate or a full array.
  int count = VELTNetLinkAggrPhyGet(aggregation, &members);
  bool added = true;
  for (int i = 0; i < count && added; ++i)
    added = VELTNetLinkAggrOptSlaveAdd(aggregation, SzVLIBSzListGet(members, i)) == 0;
  VLIBSzListFree(members);
  // count is also -1 when the slaves file is missing, so a plain interface returns 0 as a record
  // with no members, not as an error.
  if (count <= 0) return 0;  // no bonding state: no bond
  if (!added) return -1;

  char line[64] = {};
  if (!ReadModeLine(aggregation->name, line, sizeof line)) return -1;
  aggregation->mode = ModeOf(line);
  if (aggregation->mode == VELT_BOND_NONE) {
    // Cut at the newline so the log shows only the mode text.
    line[std::strcspn(line, "\n")] = '\0';
    syslog(LOG_ERR, "%s:%d Non-supported bonding mode [%s]", kSource, __LINE__, line);
    return 0;
  }
  // noPartner is set only for 802.3ad; every other mode keeps the 0 from the memset.
  if (aggregation->mode == VELT_BOND_8023AD) aggregation->noPartner = PartnerKnown(aggregation->name) ? 0 : 1;
  return 0;
}
