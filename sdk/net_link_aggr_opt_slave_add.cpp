/*
 * Adds one member name to a bond record's slaves array and keeps the array sorted so duplicates
 * can be found by binary search. A bad name, a negative count, a full array or a name already
 * present gives -1 with its error code and leaves the record unchanged.
 */
#include <cstdlib>
#include <cstring>

#include "net_checks.h"
#include "velt/net.h"
#include "vlib/error.h"

constexpr const char *kSource = "net_link_aggr_opt_slave_add";

namespace {

int LinkAggrSlaveCompare(const void *left, const void *right) {
  return std::strcmp(static_cast<const char *>(left), static_cast<const char *>(right));
}

}  // namespace

int VELTNetLinkAggrOptSlaveAdd(VELTLINKAGGR *aggregation, const char *member) {
  if (aggregation == nullptr || !VELTINetIsInterfaceName(member) || aggregation->slaveCount < 0) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  size_t count = static_cast<size_t>(aggregation->slaveCount);
  if (count >= VELT_BOND_MAX_SLAVES) {
    VLIBErrSet(VLIB_ERR_BOND_FULL, kSource, __LINE__);
    return -1;
  }
  // bsearch depends on the slaves being sorted, which each successful add keeps by re-sorting.
  // Slaves filled any other way must already be in strcmp order.
  if (std::bsearch(member, aggregation->slaves, count, VELT_IFNAME_SIZE, LinkAggrSlaveCompare) != nullptr) {
    VLIBErrSet(VLIB_ERR_ALREADY_SLAVE, kSource, __LINE__);
    return -1;
  }
  // Zeroing the whole slot first keeps the bytes after the name zero, which the whole-record
  // memcmp in VELTNetLinkAggrSet depends on.
  std::memset(aggregation->slaves[count], 0, VELT_IFNAME_SIZE);
  std::strncpy(aggregation->slaves[count], member, VELT_IFNAME_SIZE - 1);
  ++aggregation->slaveCount;
  std::qsort(aggregation->slaves, count + 1, VELT_IFNAME_SIZE, LinkAggrSlaveCompare);
  return 0;
}
