/*
 * Applies a wanted bond configuration. It checks the record, and returns 0 at once when
 * VELTNetLinkAggrGet reports a byte-identical record. Otherwise it stops the network script,
 * removes the bond or rebuilds it, and starts the script again. The start runs whatever the
 * removal or creation gave, and that result is what is returned.
 */
#include <cstring>

#include "link_aggr.h"
#include "net_checks.h"
#include "velt/net.h"
#include "vlib/error.h"
#include "vlib/proc.h"
#include "vlib/szlist.h"

namespace {

constexpr const char *kSource = "net_link_aggr_set";
constexpr const char *kNetworkScript = "/etc/rc.network";

// Every name the change would put into a path or a command.
bool NamesAreSafe(const VELTLINKAGGR &wanted) {
  // An empty slave name is allowed and skipped. For example, slaveCount 2 with slaves "eth0" and
  // "" passes.
  if (!VELTINetIsNameField(wanted.name) || wanted.slaveCount < 0 || wanted.slaveCount > VELT_BOND_MAX_SLAVES)
    return false;
  for (int i = 0; i < wanted.slaveCount; ++i)
    if (wanted.slaves[i][0] != '\0' && !VELTINetIsNameField(wanted.slaves[i])) return false;
  return true;
}

// The members of the bond's slaves file, added to target.
void TakeCurrentMembers(VELTLINKAGGR *target) {
  VLIBSZLIST *members = PslVLIBSzListAlloc(1024);
  if (members == nullptr) return;
  int count = VELTNetLinkAggrPhyGet(target, &members);
  for (int i = 0; i < count; ++i) VELTNetLinkAggrOptSlaveAdd(target, SzVLIBSzListGet(members, i));
  VLIBSzListFree(members);
}

}  // namespace

int VELTNetLinkAggrSet(const VELTLINKAGGR *wanted) {
  if (wanted == nullptr || wanted->name[0] == '\0' || wanted->mode < VELT_BOND_NONE ||
      wanted->mode > VELT_BOND_ACTIVE_BACKUP) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // Checked before the network stops: nothing may run for a bad name.
  if (!NamesAreSafe(*wanted)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  VELTLINKAGGR current;
  bool haveCurrent = VELTNetLinkAggrGet(wanted->name, &current) == 0;
  // The byte comparison depends on both records being zero past each name; current is zero-filled
  // by the memset in VELTNetLinkAggrGet.
  if (haveCurrent && std::memcmp(&current, wanted, sizeof current) == 0) return 0;

  VELTLINKAGGR target = *wanted;
  // A removal with no members listed takes them from the bond's slaves file, so LinkAggrBondRemove
  // receives the members the bond has now.
  if (target.mode == VELT_BOND_NONE && target.slaveCount == 0) TakeCurrentMembers(&target);

  VELTProcExec(kNetworkScript, "stop");
  int result;
  if (target.mode == VELT_BOND_NONE) {
    result = LinkAggrBondRemove(&target);
  } else {
    // The old bond is removed first and that result is ignored; only the creation decides the
    // return.
    if (haveCurrent && current.slaveCount > 0) LinkAggrBondRemove(&current);
    result = LinkAggrBondCreate(&target);
  }
  VELTProcExec(kNetworkScript, "start");
  return result;
}
