/*
 * Builds a bond from its member interfaces' files, undoing everything when a step fails.
 * LinkAggrBondCreate checks the request, drops any old saved copies and saves each member's file.
 * It then writes the bond's own file with WriteBondFile and rewrites every member as a slave of
 * the bond. On success the saved copies are dropped; on failure each member gets its copy back and
 * the bond's file is unlinked. WriteBondFile copies the first member's file and edits its keys
 * through a set hash and a remove hash in one VLIBFileSetKeys call.
 */
#include <strings.h>

#include "link_aggr.h"
#include "velt/net.h"
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/section.h"
#include "vlib/szhash.h"

namespace {

constexpr const char *kSource = "link_aggr_bond_create";

// The quoted BONDING_OPTS value for a mode; any mode other than 802.3ad and balance-alb falls to
// active-backup with eth0 as primary.
const char *BondingOptions(int mode) {
  switch (mode) {
    case VELT_BOND_8023AD:
      return "\"mode=4 use_carrier=0 miimon=100 updelay=100 lacp_rate=fast\"";
    case VELT_BOND_BALANCE_ALB:
      return "\"mode=balance-alb use_carrier=0 miimon=100 updelay=100\"";
    default:
      return "\"mode=active-backup use_carrier=0 miimon=100 updelay=100 primary=eth0\"";
  }
}

// The bond's own file: the first member's addresses under the bond's name.
bool WriteBondFile(const VELTLINKAGGR &bond) {
  std::string file = LinkAggrIfcfgPath(bond.name);
  // The copy carries the first member's address keys into the bond's file; when it fails, nothing
  // is allocated yet.
  if (!LinkAggrFileCopy(LinkAggrIfcfgPath(bond.slaves[0]), file)) return false;
  VLIBSZHASH *set = VLIBSzHashAlloc(1024);
  VLIBSZHASH *remove = VLIBSzHashAlloc(1024);
  // From here each step runs only while written holds, so the first failure skips the rest and the
  // file write, but both hashes are still freed.
  bool written = set != nullptr && remove != nullptr;
  if (!written) VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
  char protocol[64] = {};
  // A missing, unreadable or other BOOTPROTO (for example "none") is replaced by "dhcp".
  bool addressed = VLIBFileGetKeyValue(file.c_str(), "BOOTPROTO", protocol, sizeof protocol, 0) > 0 &&
                   (strcasecmp(protocol, "static") == 0 || strcasecmp(protocol, "dhcp") == 0);
  if (written && !addressed) written = VLIBSzHashSetValue(&set, "BOOTPROTO", "dhcp") >= 0;
  written = written && VLIBSzHashSetValue(&set, "DEVICE", bond.name) >= 0 &&
            VLIBSzHashSetValue(&set, "ONBOOT", "yes") >= 0 && VLIBSzHashSetValue(&set, "USERCTL", "no") >= 0 &&
            VLIBSzHashSetValue(&set, "BONDING_OPTS", BondingOptions(bond.mode)) >= 0 &&
            VLIBSzHashSetValue(&remove, "MASTER", "") >= 0 && VLIBSzHashSetValue(&remove, "SLAVE", "") >= 0 &&
            VLIBFileSetKeys(file.c_str(), set, remove, VLIB_KEY_VALUE_FORMAT) >= 0;
  VLIBSzHashFree(set);
  VLIBSzHashFree(remove);
  return written;
}

}  // namespace

int LinkAggrBondCreate(const VELTLINKAGGR *aggregation) {
  // Rejects a request before any file is touched: a bond needs a name, two to VELT_BOND_MAX_SLAVES
  // members and a mode.
  if (aggregation == nullptr || aggregation->name[0] == '\0' || aggregation->slaveCount < 2 ||
      aggregation->slaveCount > VELT_BOND_MAX_SLAVES || aggregation->mode == VELT_BOND_NONE || aggregation->mode == 4) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  for (int i = 0; i < aggregation->slaveCount; ++i) {
    if (aggregation->slaves[i][0] == '\0') {
      VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
      return -1;
    }
  }
  // Every member's file is saved before anything changes; a failure puts
  // back exactly these copies, never stale ones of an earlier change.
  for (int i = 0; i < aggregation->slaveCount; ++i) LinkAggrIfcfgForgetSaved(aggregation->slaves[i]);
  bool done = true;
  // Saving stops at the first failure, and done then skips the bond file and every member rewrite.
  for (int i = 0; i < aggregation->slaveCount && done; ++i) done = LinkAggrIfcfgSave(aggregation->slaves[i]);
  done = done && WriteBondFile(*aggregation);
  for (int i = 0; i < aggregation->slaveCount && done; ++i)
    done = LinkAggrIfcfgWrite(aggregation->slaves[i], 1, aggregation->name) == 0;
  // Restore moves back only copies that exist, so members never reached keep their files.
  for (int i = 0; i < aggregation->slaveCount; ++i) {
    if (done)
      LinkAggrIfcfgForgetSaved(aggregation->slaves[i]);
    else
      LinkAggrIfcfgRestore(aggregation->slaves[i]);
  }
  if (done) return 0;
  VLIBFileUnlink(LinkAggrIfcfgPath(aggregation->name).c_str());
  return -1;
}
