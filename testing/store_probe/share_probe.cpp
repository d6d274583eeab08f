/*
 * Implements the share-build and share-print commands of the store probe. Build writes a fixed
 * Samba configuration, opens the share store, adds generated shares and dumps the store. Print
 * opens the share store file and prints its records through ProbePrintStore.
 */
#include "share_probe.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "probe_output.h"
#include "velt/share.h"
#include "vlib/error.h"

namespace {

const char kConf[] =
    "[global]\n\tworkgroup = VELTDOM\n\n[printers]\n\tprintable = yes\n"
    "[kept]\n\tpath = /volume1/kept\n# unreadable\n";
const char *const kStems[] = {"data", "M\xC3\xBCller", "\xE7\x94\xA8\xE6\x88\xB7", "usbshare", "team space"};

int Build(int shares) {
  mkdir("/usr/velt", 0755);
  mkdir("/usr/velt/etc", 0755);
  FILE *conf = fopen(VELT_SMB_CONF_FILE, "w");
  if (conf == nullptr || fputs(kConf, conf) < 0 || fclose(conf) != 0) return 1;
  VELTSHAREDB *handle = VELTShareDBOpen();
  if (handle == nullptr) return 1;
  int result = 0;
  // Stops at the first failing VELTShareDBSet, and in that case no dump follows.
  for (int i = 0; result == 0 && i < shares; ++i) {
    char name[64], path[96], comment[64];
    snprintf(name, sizeof name, "%s%d", kStems[i % 5], i);
    snprintf(path, sizeof path, "/volume1/%s", name);
    // Fields cycle with i. For example, i = 4 gives name kStems[4] + "4" and path "/volume1/" +
    // that name. It has no comment (4 % 3 is 1), read list "alice,john smith", empty write list (4
    // % 4 is 0) and empty invalid users (4 % 7 is 4). It also has fType 2, browseable 0 and
    // ftpFlags 4. The comment of i = 3 is `share "3" 100%`.
    snprintf(comment, sizeof comment, "share \"%d\" 100%%", i);
    VELTSHARE share{};
    share.szName = name;
    share.szPath = path;
    share.szComment = i % 3 == 0 ? comment : nullptr;
    share.szReadList = const_cast<char *>(i % 2 ? "alice,john smith" : "");
    share.szWriteList = const_cast<char *>(i % 4 == 1 ? "@staff" : "");
    share.szInvalidUsers = const_cast<char *>(i % 7 == 3 ? "guest" : "");
    share.fType = 1 << (i % 3);
    share.browseable = i % 2;
    share.ftpFlags = i % 8;
    if (VELTShareDBSet(handle, nullptr, &share) != 0) result = 1;
  }
  if (result == 0 && VELTShareDBDump(handle) != 0) result = 1;
  VELTShareDBClose(handle);
  return result;
}

int Print() {
  VELTSHAREDB *handle = nullptr;
  if (VELTShareDBOpenFile(&handle, VELT_SHARE_DB_PATH) < 0) return 1;
  ProbePrintStore("share", handle->pShare);
  VELTShareDBClose(handle);
  return 0;
}

}  // namespace

int ShareProbe(const std::string &command, int argc, char **argv) {
  int result = 2;
  // "share-build 20" needs argc 3. Exit codes are 0 for success, 1 for a failure reported with the
  // library error, and 2 for usage.
  if (command == "share-build" && argc == 3) result = Build(atoi(argv[2]));
  if (command == "share-print" && argc == 2) result = Print();
  if (result == 1) fprintf(stderr, "store_probe: %s failed (velterr=0x%04X)\n", command.c_str(), VLIBErrGet());
  if (result == 2) fprintf(stderr, "usage: store_probe share-build SHARES | share-print\n");
  return result;
}
