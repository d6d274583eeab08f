// The steps of a link-aggregation change over the interface files
// "/etc/sysconfig/network-scripts/ifcfg-<if>". Names are checked by the
// public functions before they reach these.
#pragma once

#include <string>

struct VELTLINKAGGR;

inline constexpr const char *kIfcfgPrefix = "/etc/sysconfig/network-scripts/ifcfg-";

inline std::string LinkAggrIfcfgPath(const char *interfaceName) { return kIfcfgPrefix + std::string(interfaceName); }

// Rewrites one interface file as a member of bond (asMember) or standalone.
int LinkAggrIfcfgWrite(const char *interfaceName, int asMember, const char *bond);
// Makes the bond from its members' files, or puts every member back.
int LinkAggrBondCreate(const VELTLINKAGGR *aggregation);
// Gives the bond's addresses back to its first member and frees the others.
int LinkAggrBondRemove(const VELTLINKAGGR *aggregation);

// Saved copies: "<file>.saved" beside each interface file. Save replaces a
// stale copy and fails (leaving none) when the copy cannot be made whole;
// Restore moves a copy back over its file when there is one.
bool LinkAggrIfcfgSave(const char *interfaceName);
void LinkAggrIfcfgRestore(const char *interfaceName);
void LinkAggrIfcfgForgetSaved(const char *interfaceName);
// Copies from over to through a temporary file and a rename, so that to is
// always whole, old or new. false when a step failed.
bool LinkAggrFileCopy(const std::string &from, const std::string &to);
