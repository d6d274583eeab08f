// The store probe: run inside an appliance root, by the host build or by the
// arm build under qemu, it
//   store_probe generate USERS DOMAIN_USERS   writes generated user files
//   store_probe build                         opens (builds) the user store
//   store_probe print                         prints every record of it, as
//                                             the files are (no sync check)
//   store_probe dump                          rewrites the user files
//   store_probe share-build | share-print     the same for the share store
//                                             (share_probe.h)
// "print" writes each record of the five files as hexadecimal key and value,
// so the outputs of the two builds compare byte for byte.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "share_probe.h"
#include "user_fixture.h"
#include "velt/user.h"
#include "vlib/error.h"

namespace {

bool WriteText(const char *path, const std::string &text, mode_t mode) {
  FILE *file = fopen(path, "w");
  if (file == nullptr) return false;
  bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
  return fclose(file) == 0 && written && chmod(path, mode) == 0;
}

int Generate(int users, int domainUsers) {
  userfixture::Files files = userfixture::Generate(users, domainUsers, false);
  mkdir("/usr/velt", 0755);
  mkdir("/usr/velt/etc", 0755);
  mkdir("/usr/velt/etc/private", 0700);
  bool written = WriteText("/etc/passwd", files.passwd, 0644) && WriteText("/etc/shadow", files.shadow, 0600) &&
                 WriteText("/etc/veltuser.conf", files.settings, 0644) &&
                 WriteText("/usr/velt/etc/private/smbpasswd", files.smbpasswd, 0600) &&
                 WriteText("/usr/velt/etc/private/domain_user", files.domainUserList, 0644) &&
                 WriteText("/usr/velt/etc/smb.conf", files.smbConf, 0644) &&
                 WriteText("/etc/veltinfo.conf", files.veltinfo, 0644);
  return written ? 0 : 1;
}

void PrintHex(const void *data, int size) {
  for (int i = 0; i < size; ++i) printf("%02x", static_cast<const unsigned char *>(data)[i]);
}

// Meta keys holding times or file identities differ between two builds of
// the same files; every other record is printed.
bool IsVolatileMeta(const char *key) {
  return strcmp(key, "#VELT@SYNC@TIME") == 0 || strcmp(key, "#VELT@SYNC@FILE") == 0 ||
         strcmp(key, "#VELT@EXPIRE@TIME") == 0;
}

int Print(VELTUSERDB *handle) {
  const struct {
    const char *name;
    VELTBDB *store;
  } stores[] = {{"name", handle->pPWDName}, {"misc", handle->pPWDVeltser}, {"shadow", handle->pPWDShadow},
                {"smb", handle->pPWDSMB}, {"uid", handle->pPWDUID}};
  void *key = nullptr, *value = nullptr;
  int keySize = 0, valueSize = 0;
  for (const auto &store : stores) {
    VELTBDbCursorSetType(store.store, VELT_BDB_FIRST);
    while (VELTBDbCursorGet(store.store, 0, &key, &keySize, &value, &valueSize) == 0) {
      VELTBDbCursorSetType(store.store, VELT_BDB_NEXT);
      std::string keyText(static_cast<char *>(key), keySize);
      if (IsVolatileMeta(keyText.c_str())) continue;
      printf("%s ", store.name);
      PrintHex(key, keySize);
      putchar(' ');
      PrintHex(value, valueSize);
      putchar('\n');
    }
  }
  free(key);
  free(value);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "generate" && argc == 4) return Generate(atoi(argv[2]), atoi(argv[3]));
  if (command.rfind("share-", 0) == 0) return ShareProbe(command, argc, argv);
  if (command != "build" && command != "print" && command != "dump") {
    fprintf(stderr, "usage: store_probe generate USERS DOMAIN_USERS | build | print | dump\n");
    return 2;
  }
  // Printing reads the files as they are, also when they were copied from
  // another build and their sync stamps name other files.
  VELTUSERDB *handle = nullptr;
  if (command == "print") {
    if (VELTUserDBOpenFile(&handle, VELT_USER_DB_PREFIX) < 0) handle = nullptr;
  } else {
    handle = VELTUserDBOpen();
  }
  if (handle == nullptr) {
    fprintf(stderr, "store_probe: no user store (velterr=0x%04X)\n", VLIBErrGet());
    return 1;
  }
  int result = 0;
  if (command == "print") result = Print(handle);
  if (command == "dump") result = VELTUserDBDump(handle) == 0 ? 0 : 1;
  VELTUserDBClose(handle);
  return result;
}
