/*
 * Frees a member list node by node, reading next before each node is freed. A null list does
 * nothing.
 */
#include <cstdlib>

#include "velt/raid.h"

void VELTRaidDiskListFree(VELTRAIDDISK *disks) {
  while (disks != nullptr) {
    VELTRAIDDISK *next = disks->next;
    std::free(disks);
    disks = next;
  }
}
