/*
 * Rewrites one interface file's keys either to join a bond or to stand alone. Joining drops the
 * address keys and names the bond as master. Standing alone drops the bond keys and makes sure an
 * address protocol is set. The changes go into a set hash and a remove hash, applied in one
 * VLIBFileSetKeys call.
 */
#include <strings.h>

#include "link_aggr.h"
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/section.h"
#include "vlib/szhash.h"

constexpr const char *kSource = "link_aggr_ifcfg_write";

namespace {

// Whether the file's BOOTPROTO is "static" or "dhcp" (any letter case).
bool HasAddressProtocol(const char *file) {
  char protocol[64] = {};
  // A missing key or unreadable file counts as no protocol, which the caller turns into "dhcp".
  if (VLIBFileGetKeyValue(file, "BOOTPROTO", protocol, sizeof protocol, 0) <= 0) return false;
  return strcasecmp(protocol, "static") == 0 || strcasecmp(protocol, "dhcp") == 0;
}

}  // namespace

int LinkAggrIfcfgWrite(const char *interfaceName, int asMember, const char *bond) {
  // A bond name is required only when joining.
  if (interfaceName == nullptr || (asMember && bond == nullptr)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  VLIBSZHASH *set = VLIBSzHashAlloc(1024);
  VLIBSZHASH *remove = VLIBSzHashAlloc(1024);
  if (set == nullptr || remove == nullptr) {
    VLIBSzHashFree(set);
    VLIBSzHashFree(remove);
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  std::string file = LinkAggrIfcfgPath(interfaceName);
  // filled carries every step; after the first failure the remaining sets and the file write are
  // skipped and the result is -1.
  bool filled = VLIBSzHashSetValue(&set, "DEVICE", interfaceName) >= 0;
  if (asMember) {
    // The member keeps no address of its own and gets BOOTPROTO "none".
    for (const char *key : {"IPADDR", "NETMASK", "NETWORK", "BROADCAST"})
      filled = filled && VLIBSzHashSetValue(&remove, key, "") >= 0;
    filled = filled && VLIBSzHashSetValue(&set, "BOOTPROTO", "none") >= 0 &&
             VLIBSzHashSetValue(&set, "USERCTL", "no") >= 0 && VLIBSzHashSetValue(&set, "MASTER", bond) >= 0 &&
             VLIBSzHashSetValue(&set, "SLAVE", "yes") >= 0;
  } else {
    // A BOOTPROTO of "none" left from membership becomes "dhcp"; "static" or "dhcp" in any case is
    // kept.
    if (!HasAddressProtocol(file.c_str())) filled = filled && VLIBSzHashSetValue(&set, "BOOTPROTO", "dhcp") >= 0;
    for (const char *key : {"USERCTL", "BONDING_OPTS", "MASTER", "SLAVE"})
      filled = filled && VLIBSzHashSetValue(&remove, key, "") >= 0;
  }
  // && binds before ?:, so 0 needs both the filled hashes and a successful write.
  int result = filled && VLIBFileSetKeys(file.c_str(), set, remove, VLIB_KEY_VALUE_FORMAT) >= 0 ? 0 : -1;
  VLIBSzHashFree(set);
  VLIBSzHashFree(remove);
  return result;
}
