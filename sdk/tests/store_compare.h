// Whether a live store holds what a fresh build from the text files holds:
// the stores of users, groups and shares against a build into
// "/tmp/.db.fresh*" of the files the root holds now.
#pragma once

#include <cstdlib>
#include <string>

#include "velt/bdb.h"
#include "velt/group.h"
#include "velt/share.h"
#include "velt/user.h"

// Every record of a store, as one text. With marks false the store's own
// marks and times (keys beginning "#VELT@") are left out: two builds made
// at different moments differ there.
inline std::string StoreRecords(VELTBDB *store, bool marks) {
  std::string all;
  void *key = nullptr, *value = nullptr;
  int keySize = 0, valueSize = 0;
  VELTBDbCursorSetType(store, VELT_BDB_FIRST);
  while (VELTBDbCursorGet(store, 1, &key, &keySize, &value, &valueSize) == 0) {
    VELTBDbCursorSetType(store, VELT_BDB_NEXT);
    std::string keyText(static_cast<char *>(key), keySize);
    if (!marks && keyText.rfind("#VELT@", 0) == 0) continue;
    all += keyText + "=" + std::string(static_cast<char *>(value), valueSize) + "\n";
  }
  free(key);
  free(value);
  return all;
}

inline bool EqualsFreshBuild(VELTUSERDB *live, bool marks) {
  VELTUSERDB *fresh = nullptr;
  system("rm -f /tmp/.db.fresh.*");
  if (VELTUserDBOpenFile(&fresh, "/tmp/.db.fresh") != 1) return false;
  bool equal = true;
  for (auto member : {&VELTUSERDB::pPWDName, &VELTUSERDB::pPWDUID, &VELTUSERDB::pPWDSMB, &VELTUSERDB::pPWDVeltser,
                      &VELTUSERDB::pPWDShadow})
    equal = equal && StoreRecords(live->*member, marks) == StoreRecords(fresh->*member, marks);
  VELTUserDBClose(fresh);
  return equal;
}

inline bool EqualsFreshBuild(VELTGROUPDB *live) {
  VELTGROUPDB *fresh = nullptr;
  system("rm -f /tmp/.db.fresh.*");
  if (VELTGroupDBOpenFile(&fresh, "/tmp/.db.fresh") != 1) return false;
  bool equal = StoreRecords(live->pGRPName, false) == StoreRecords(fresh->pGRPName, false) &&
               StoreRecords(live->pGRPGID, false) == StoreRecords(fresh->pGRPGID, false) &&
               StoreRecords(live->pGRPDesc, false) == StoreRecords(fresh->pGRPDesc, false);
  VELTGroupDBClose(fresh);
  return equal;
}

inline bool EqualsFreshBuild(VELTSHAREDB *live) {
  VELTSHAREDB *fresh = nullptr;
  system("rm -f /tmp/.db.fresh.share");
  if (VELTShareDBOpenFile(&fresh, "/tmp/.db.fresh.share") != 1) return false;
  bool equal = StoreRecords(live->pShare, false) == StoreRecords(fresh->pShare, false);
  VELTShareDBClose(fresh);
  return equal;
}
