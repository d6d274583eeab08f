#include "link_aggr.h"
#include "velt/net.h"
#include "vlib/error.h"
#include "vlib/file.h"

constexpr const char *kSource = "link_aggr_bond_remove";

int LinkAggrBondRemove(const VELTLINKAGGR *aggregation) {
  // Without a member there is nobody to take the bond's addresses over.
  if (aggregation == nullptr || aggregation->name[0] == '\0' || aggregation->slaveCount < 1 ||
      aggregation->slaveCount > VELT_BOND_MAX_SLAVES || aggregation->slaves[0][0] == '\0') {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // Each member's own file is saved before the bond's file replaces the
  // first one, so a failure gives every member its own file back (and
  // never a stale copy of an earlier change).
  for (int i = 0; i < aggregation->slaveCount; ++i)
    if (aggregation->slaves[i][0] != '\0') LinkAggrIfcfgForgetSaved(aggregation->slaves[i]);
  bool done = true;
  for (int i = 0; i < aggregation->slaveCount && done; ++i)
    if (aggregation->slaves[i][0] != '\0') done = LinkAggrIfcfgSave(aggregation->slaves[i]);
  if (done && !LinkAggrFileCopy(LinkAggrIfcfgPath(aggregation->name), LinkAggrIfcfgPath(aggregation->slaves[0]))) {
    VLIBErrSet(VLIB_ERR_CHILD, kSource, __LINE__);
    done = false;
  }
  for (int i = 0; i < aggregation->slaveCount && done; ++i)
    if (aggregation->slaves[i][0] != '\0') done = LinkAggrIfcfgWrite(aggregation->slaves[i], 0, nullptr) == 0;
  if (done) {
    VLIBFileUnlink(LinkAggrIfcfgPath(aggregation->name).c_str());
    return 0;
  }
  for (int i = 0; i < aggregation->slaveCount; ++i)
    if (aggregation->slaves[i][0] != '\0') LinkAggrIfcfgRestore(aggregation->slaves[i]);
  return -1;
}
