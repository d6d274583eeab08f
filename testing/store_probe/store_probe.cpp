// The store probe: run inside an appliance root, by the host build or by the
// arm build under qemu, it
//   store_probe generate USERS DOMAIN_USERS   writes generated user files
//   store_probe build                         opens (builds) the user store
//   store_probe print                         prints every record of it, as
//                                             the files are (no sync check)
//   store_probe dump                          rewrites the user files
//   store_probe share-build | share-print     the same for the share store
//                                             (share_probe.h)
//   store_probe group-build | group-print     the same for the group store
//                                             (group_probe.h)
// "print" writes each record of the five files as hexadecimal key and value,
// so the outputs of the two builds compare byte for byte.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "group_probe.h"
#include "probe_output.h"
#include "share_probe.h"
#include "user_fixture.h"
#include "velt/user.h"
#include "vlib/error.h"

namespace {

int Generate(int users, int domainUsers) {
  userfixture::Files files = userfixture::Generate(users, domainUsers, false);
  mkdir("/usr/velt", 0755);
  mkdir("/usr/velt/etc", 0755);
  mkdir("/usr/velt/etc/private", 0700);
  bool written = ProbeWriteText("/etc/passwd", files.passwd, 0644) &&
                 ProbeWriteText("/etc/shadow", files.shadow, 0600) &&
                 ProbeWriteText("/etc/veltuser.conf", files.settings, 0644) &&
                 ProbeWriteText("/usr/velt/etc/private/smbpasswd", files.smbpasswd, 0600) &&
                 ProbeWriteText("/usr/velt/etc/private/domain_user", files.domainUserList, 0644) &&
                 ProbeWriteText("/usr/velt/etc/smb.conf", files.smbConf, 0644) &&
                 ProbeWriteText("/etc/veltinfo.conf", files.veltinfo, 0644);
  return written ? 0 : 1;
}

int Print(VELTUSERDB *handle) {
  ProbePrintStore("name", handle->pPWDName);
  ProbePrintStore("misc", handle->pPWDVeltser);
  ProbePrintStore("shadow", handle->pPWDShadow);
  ProbePrintStore("smb", handle->pPWDSMB);
  ProbePrintStore("uid", handle->pPWDUID);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "generate" && argc == 4) return Generate(atoi(argv[2]), atoi(argv[3]));
  if (command.rfind("share-", 0) == 0) return ShareProbe(command, argc, argv);
  if (command.rfind("group-", 0) == 0) return GroupProbe(command, argc, argv);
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
