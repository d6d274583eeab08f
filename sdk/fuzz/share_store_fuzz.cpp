// Any bytes through the share store's readers: the section reader of the
// Samba configuration with the list texts of every share it hands over, the
// stored share value (an accepted one must survive a check, a pack and an
// unpack unchanged), and the removal of repeated list entries. The first
// byte picks the reader; the rest is its input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "share_internal.h"
#include "velt/share.h"
#include "vlib/szhash.h"
#include "vlib/szlist.h"

namespace {

void ReadConf(const uint8_t *data, size_t size) {
  if (size == 0) return;
  FILE *stream = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (stream == nullptr) return;
  ShareConfRead(stream, [](ShareConfSection &section) {
    if (section.parsed && section.type == VELT_SHARE_SECTION_SHARE) {
      for (const char *key : {"invalid users", "write list", "read list"}) {
        std::string list = ShareListFromConf(SzVLIBSzHashGetValue(section.keys, key));
        // A list as read holds no entry that a write would split again.
        std::string written = ShareListToConf(list.c_str());
        if (ShareListFromConf(written.c_str()) != list) abort();
      }
    }
    if (section.type == VELT_SHARE_SECTION_RESERVED && section.parsed && section.lines->count < 1) abort();
    return 0;
  });
  fclose(stream);
}

void Unpack(const uint8_t *data, size_t size) {
  VELTSHARE *share = nullptr;
  if (VELTShareDBUnPack(data, static_cast<int>(size), &share) == 0) {
    const char *block = reinterpret_cast<const char *>(share), *end = block + share->cbAlloc;
    for (const char *text :
         {share->szName, share->szComment, share->szPath, share->szInvalidUsers, share->szWriteList, share->szReadList})
      if (text < block || text + strlen(text) >= end) abort();
    VELTSHARE *copy = VELTShareAlloc(share);
    int length = 0;
    void *value = copy != nullptr ? VELTShareDBPack(copy, &length) : nullptr;
    VELTSHARE *back = nullptr;
    if (value != nullptr && (VELTShareDBUnPack(value, length, &back) != 0 || strcmp(back->szName, share->szName) != 0 ||
                             strcmp(back->szReadList, share->szReadList) != 0 || back->fType != share->fType))
      abort();
    VELTShareFree(back);
    free(value);
    VELTShareFree(copy);
  }
  VELTShareFree(share);
}

void RemoveRepeats(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  text.resize(strlen(text.c_str()));
  size_t before = text.size();
  if (RemoveSameUsers(text.data()) >= 0 && strlen(text.c_str()) > before) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  switch (data[0] % 3) {
    case 0:
      ReadConf(data + 1, size - 1);
      break;
    case 1:
      Unpack(data + 1, size - 1);
      break;
    default:
      RemoveRepeats(data + 1, size - 1);
      break;
  }
  return 0;
}
