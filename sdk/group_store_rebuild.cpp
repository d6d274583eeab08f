/*
 * Fits the group store into the shared store-set rebuild. It supplies the three files with mode
 * 0644, the rebuild lock and its timeout, a check of whether the live store is fresh, and a
 * builder.
 */
#include "group_store_internal.h"
#include "store_set.h"

namespace {

// Kept in the order of kGroupStoreFiles, so stores[i] in Build lands in the matching member.
constexpr StoreSetFile kFiles[3] = {
    {kGroupStoreFiles[0].suffix, kGroupStoreFiles[0].duplicates, 0644},
    {kGroupStoreFiles[1].suffix, kGroupStoreFiles[1].duplicates, 0644},
    {kGroupStoreFiles[2].suffix, kGroupStoreFiles[2].duplicates, 0644},
};

bool LiveStoreIsFresh(const char *prefix) {
  VELTGROUPDB *live = nullptr;
  if (GroupStoreOpenExisting(prefix, &live) != 0) return false;
  // The store counts as fresh only when GroupStoreDecide answers 0; a failed open counts as not
  // fresh.
  bool fresh = GroupStoreDecide(live, prefix) == 0;
  VELTGroupDBClose(live);
  return fresh;
}

int Build(VELTBDB *const *stores) {
  VELTGROUPDB fresh{};
  for (int i = 0; i < 3; ++i) fresh.*kGroupStoreFiles[i].member = stores[i];
  return VELTGroupDBBuild(&fresh);
}

}  // namespace

int GroupStoreRebuild(const char *prefix, bool recheck) {
  StoreSetSpec spec{kFiles, 3, kGroupRebuildLock, kGroupRebuildLockSeconds, LiveStoreIsFresh, Build};
  return StoreSetRebuild(spec, prefix, recheck);
}
