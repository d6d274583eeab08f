/*
 * Rebuilds the user store through the shared StoreSetRebuild. It supplies the five store files, a
 * rebuild lock with its time limit, a freshness check on the live store and a builder. The builder
 * places the five new stores into their VELTUSERDB members and builds from them.
 */
#include "store_set.h"
#include "user_store_internal.h"

namespace {

// Must keep the same order as kUserStoreFiles, since Build maps stores[i] back through
// kUserStoreFiles[i].member.
constexpr StoreSetFile kFiles[5] = {
    {kUserStoreFiles[0].suffix, kUserStoreFiles[0].duplicates, kUserStoreFiles[0].mode},
    {kUserStoreFiles[1].suffix, kUserStoreFiles[1].duplicates, kUserStoreFiles[1].mode},
    {kUserStoreFiles[2].suffix, kUserStoreFiles[2].duplicates, kUserStoreFiles[2].mode},
    {kUserStoreFiles[3].suffix, kUserStoreFiles[3].duplicates, kUserStoreFiles[3].mode},
    {kUserStoreFiles[4].suffix, kUserStoreFiles[4].duplicates, kUserStoreFiles[4].mode},
};

// Whether the live store of prefix is complete and in step with the text
// files (another process may just have rebuilt it).
bool LiveStoreIsFresh(const char *prefix) {
  VELTUSERDB *live = nullptr;
  // A live store that cannot be opened counts as not fresh.
  if (UserStoreOpenExisting(prefix, &live) != 0) return false;
  bool fresh = UserStoreDecide(live, prefix) == 0;
  VELTUserDBClose(live);
  return fresh;
}

int Build(VELTBDB *const *stores) {
  VELTUSERDB fresh{};
  for (int i = 0; i < 5; ++i) fresh.*kUserStoreFiles[i].member = stores[i];
  return VELTUserDBBuild(&fresh);
}

}  // namespace

int UserStoreRebuild(const char *prefix, bool recheck) {
  StoreSetSpec spec{kFiles, 5, kUserRebuildLock, kUserRebuildLockSeconds, LiveStoreIsFresh, Build};
  return StoreSetRebuild(spec, prefix, recheck);
}
