/*
 * Builds or rebuilds a group record in one block: the record header, then a null-ended array of
 * member pointers, then the name and member strings. Empty members and "nobody" are dropped. A
 * name or member that points into the block being grown is refused, because growing may move or
 * free that block.
 */
#include <syslog.h>

#include <cstring>
#include <vector>

#include "velt/group.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// True only when pointer lies within the block's first cbAlloc bytes; a null block holds nothing.
bool PointsInto(const void *pointer, const VELTGROUP *block) {
  const auto *start = reinterpret_cast<const char *>(block);
  const auto *at = static_cast<const char *>(pointer);
  return block != nullptr && at >= start && at < start + block->cbAlloc;
}

}  // namespace

int VELTGroupAlloc2(VELTGROUP **group, const char *name, int gid, const char *const *members) {
  if (group == nullptr || name == nullptr || members == nullptr || PointsInto(name, *group)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  std::vector<const char *> kept;
  size_t strings = strlen(name) + 1;
  for (const char *const *member = members; *member != nullptr; ++member) {
    if (PointsInto(*member, *group)) {
      VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
      return -1;
    }
    if ((*member)[0] == '\0' || strcmp(*member, "nobody") == 0) continue;
    kept.push_back(*member);
    strings += strlen(*member) + 1;
  }
  // Example: name "staff" and kept members "a" and "bc" give pointers = 3 * sizeof(char *), which
  // is 24 on a 64-bit build, and strings = 6 + 2 + 3 = 11.
  size_t pointers = (kept.size() + 1) * sizeof(char *);
  size_t needed = sizeof(VELTGROUP) + pointers + strings;
  int allocated = *group != nullptr ? (*group)->cbAlloc : 0;
  void *block = *group;
  // Checked before the cast to int, so a size above the int range is refused rather than cut down.
  if (needed > 0x7fffffff) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  int grown = VELTCheckAndRealloc(&block, &allocated, static_cast<int>(needed));
  *group = static_cast<VELTGROUP *>(block);  // a failed growth has freed the block
  if (grown != 0) {
    syslog(LOG_ERR, "%s:%d VELTCheckAndRealloc failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  VELTGROUP *record = *group;
  record->ppszMember = reinterpret_cast<char **>(record + 1);
  char *next = reinterpret_cast<char *>(record->ppszMember) + pointers;
  record->szName = strcpy(next, name);
  next += strlen(name) + 1;
  for (size_t i = 0; i < kept.size(); ++i) {
    record->ppszMember[i] = strcpy(next, kept[i]);
    next += strlen(kept[i]) + 1;
  }
  record->ppszMember[kept.size()] = nullptr;
  record->gid = gid;
  // A backslash in the name marks a domain group.
  record->type = strchr(name, '\\') != nullptr ? VELT_GROUP_DOMAIN : VELT_GROUP_LOCAL;
  // cbAlloc takes the size that VELTCheckAndRealloc left in allocated, not needed.
  record->cbAlloc = allocated;
  return 0;
}
