// Any bytes through the user store's readers: the line parsers of the four
// user files, the record unpackers and the list image, the last also after a
// trip through a scratch record store, as a damaged store would hand it back.
// The first byte picks the reader; the rest is its input.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "user_store_internal.h"
#include "velt/bdb.h"
#include "velt/user.h"
#include "vlib/szlist.h"

namespace {

// Every string of an accepted list must end inside its block, and the list
// must stay usable: adding and removing strings may not write outside it.
void UseList(VLIBSZLIST *list) {
  if (list == nullptr) return;
  size_t total = 0;
  for (int index = 0; index < list->count; ++index) total += strlen(SzVLIBSzListGet(list, index));
  if (total > static_cast<size_t>(list->size) * static_cast<size_t>(list->count + 1)) abort();
  VLIBSzListPush(&list, "fuzz");
  VLIBSzListInsert(&list, 0, "first");
  SzVLIBSzListRemoveLast(list);
  VLIBSzListFree(list);
}

void ParseLines(const char *line) {
  std::string name;
  int number = 0;
  UserPasswdLineParse(line, &name, &number);
  UserLineKeyText(line, ":", &name);
  UserLineKeyText(line, ":=", &name);
  UserIndexLineParse(line, &number);
  UserDomainLineName(line, &name);
  std::string fields[7];
  if (UserSplitFields(line, fields, 7) < 1) abort();
  char key[VELT_USER_KEY_MAX];
  int length = UserKeyFromName(line, key);
  if (length >= 0 && (length >= VELT_USER_KEY_MAX || strlen(key) != static_cast<size_t>(length))) abort();
}

void Unpack(const char *line) {
  VELTUSERPASSWD *passwd = nullptr;
  int size = 0;
  if (VELTUserDBUnpack(line, &passwd, &size) == 0 &&
      (strlen(passwd->name) + strlen(passwd->home) + strlen(passwd->shell) > strlen(line)))
    abort();
  free(passwd);
  VELTUSERSHADOW *shadow = nullptr;
  size = 0;
  if (VELTUserDBShadowUnpack(line, &shadow, &size) == 0 && strlen(shadow->name) > strlen(line)) abort();
  free(shadow);
}

// The scratch store, in a folder made once and removed when the run ends
// (plain arrays: they outlive the exit handler).
const char *ScratchStorePath() {
  static char folder[] = "/tmp/user_store_fuzz.XXXXXX";
  static char path[sizeof folder + sizeof "/scratch.db"];
  [[maybe_unused]] static const bool made = [] {
    if (mkdtemp(folder) == nullptr) abort();
    snprintf(path, sizeof path, "%s/scratch.db", folder);
    atexit([] {
      unlink(path);
      rmdir(folder);
    });
    return true;
  }();
  return path;
}

// The bytes as a record of a scratch store, read back and unpacked.
void ThroughScratchStore(const uint8_t *data, size_t size) {
  VELTBDB *store = VELTBDbOpen(ScratchStorePath(), O_RDWR | O_CREAT | O_TRUNC, 0, 0600);
  if (store == nullptr) abort();
  static const char key[] = "#members";
  if (VELTBDbSet(store, key, sizeof key - 1, data, static_cast<int>(size)) == 0) {
    void *value = nullptr;
    int valueSize = 0;
    if (VELTBDbGet(store, key, sizeof key - 1, &value, &valueSize) == 0) UseList(VELTListDBUnpack(value, valueSize));
    VELTBDbFree(value);
  }
  VELTBDbClose(store);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1 || size > 64 * 1024) return 0;
  uint8_t reader = data[0] % 4;
  ++data;
  --size;
  std::string text(reinterpret_cast<const char *>(data), size);
  switch (reader) {
    case 0:
      ParseLines(text.c_str());
      break;
    case 1:
      Unpack(text.c_str());
      break;
    case 2:
      UseList(VELTListDBUnpack(data, static_cast<int>(size)));
      break;
    default:
      ThroughScratchStore(data, size);
      break;
  }
  return 0;
}
