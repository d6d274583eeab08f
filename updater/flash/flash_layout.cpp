/*
 * Picks the partition table and device map of one of two editions, eight partitions for the
 * standard one and six for the low-end one, and copies them into the global working plan that the
 * planning, the lookups and the rollback read. Both constant tables of an edition list the same
 * names in the same order, so record i of the plan and pair i of the map describe one partition.
 * Until UPDTChooseFlashLayout runs, gDevMap is all zero and every device lookup finds nothing.
 */
#include "flash_layout.h"

#include <syslog.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "updater_state.h"

char gszDevMtdPartition[10];
PATCHINFO gPatchInfo[kPlanRecords];
PartitionDeviceMap gDevMap[kPlanRecords];
int gPartitionCount;

namespace {

// A partition of an edition's table: its name in the FIS directory and its
// image file in the patch folder; the rest is filled by the planning.
constexpr PATCHINFO Partition(const char *name, const char *file) { return PATCHINFO{name, file, 0, 0, 0, 0, 0, 0}; }

}  // namespace

const PATCHINFO StandardPartitionTable[kStandardPartitionCount] = {
    Partition("RedBoot", "RedBoot.msys"),
    Partition("zImage", "zImage"),
    Partition("rd.gz", "rd.bin"),
    Partition("AllLib.tgz", "AllLib.tgz"),
    Partition("vendor", "vendor"),
    Partition("veltcfg", "veltcfg"),
    Partition("RedBoot Config", "RedBoot Config"),
    Partition("FIS Directory", "FIS Directory"),
};

const PATCHINFO VondelPartitionTable[kVondelPartitionCount] = {
    Partition("RedBoot", "RedBoot.msys"),
    Partition("zImage", "zImage"),
    Partition("rd.gz", "rd.bin"),
    Partition("vendor", "vendor"),
    Partition("RedBoot Config", "RedBoot Config"),
    Partition("FIS Directory", "FIS Directory"),
};

const PartitionDeviceMap StandardDeviceMap[kStandardPartitionCount] = {
    {"RedBoot", "/dev/mtd0"}, {"zImage", "/dev/mtd1"},  {"rd.gz", "/dev/mtd2"},          {"AllLib.tgz", "/dev/mtd3"},
    {"vendor", "/dev/mtd4"},  {"veltcfg", "/dev/mtd5"}, {"RedBoot Config", "/dev/mtd6"}, {"FIS Directory", "/dev/mtd7"},
};

const PartitionDeviceMap VondelDeviceMap[kVondelPartitionCount] = {
    {"RedBoot", "/dev/mtd0"}, {"zImage", "/dev/mtd1"},         {"rd.gz", "/dev/mtd2"},
    {"vendor", "/dev/mtd3"},  {"RedBoot Config", "/dev/mtd4"}, {"FIS Directory", "/dev/mtd5"},
};

namespace {

template <int Count>
void UseTables(const PATCHINFO (&plan)[Count], const PartitionDeviceMap (&devices)[Count]) {
  // Both arrays hold nine records and a table at most eight, so clearing them first leaves at
  // least one zero record after the copy; its null name ends the loops that walk gDevMap and
  // gPatchInfo.
  std::fill(std::begin(gPatchInfo), std::end(gPatchInfo), PATCHINFO{});
  std::fill(std::begin(gDevMap), std::end(gDevMap), PartitionDeviceMap{});
  std::copy(std::begin(plan), std::end(plan), gPatchInfo);
  std::copy(std::begin(devices), std::end(devices), gDevMap);
  gPartitionCount = Count;
  // The FIS directory is the last partition of both tables.
  std::strcpy(gszDevMtdPartition, devices[Count - 1].device);
}

}  // namespace

void UPDTChooseFlashLayout(int isVondel) {
  // Any non-zero isVondel is stored as 1.
  gIsVondel = isVondel ? 1 : 0;
  if (gIsVondel) {
    UseTables(VondelPartitionTable, VondelDeviceMap);
    syslog(LOG_ERR, "This is vondel, gszDevMtdPartition=[%s]", gszDevMtdPartition);
  } else {
    UseTables(StandardPartitionTable, StandardDeviceMap);
    syslog(LOG_ERR, "This is not vondel, gszDevMtdPartition=[%s]", gszDevMtdPartition);
  }
}
