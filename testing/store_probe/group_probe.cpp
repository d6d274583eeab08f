/*
 * Implements the group-build and group-print commands of the store probe. Build writes generated
 * group files, opens the group store and dumps it. Print opens the stored files by prefix and
 * prints the name, id and desc stores through ProbePrintStore. Both return 0 on success and 1 on
 * failure.
 */
#include "group_probe.h"

#include <cstdio>
#include <cstdlib>

#include "group_fixture.h"
#include "probe_output.h"
#include "velt/group.h"
#include "vlib/error.h"

namespace {

int Build(int users, int domainUsers, int groups) {
  // Members come from a user fixture of the given size: at most 12 local members per group and 3
  // domain groups.
  groupfixture::Files files = groupfixture::Generate(userfixture::Generate(users, domainUsers, false), groups, 12, 3);
  if (!ProbeWriteText(VELT_GROUP_FILE, files.group, 0644) ||
      !ProbeWriteText(VELT_GROUP_DESC_FILE, files.groupDesc, 0644) ||
      !ProbeWriteText(VELT_DOMAIN_GROUP_FILE, files.domainGroupList, 0644))
    return 1;
  VELTGROUPDB *handle = VELTGroupDBOpen();
  if (handle == nullptr) return 1;
  int result = VELTGroupDBDump(handle) == 0 ? 0 : 1;
  VELTGroupDBClose(handle);
  return result;
}

int Print() {
  VELTGROUPDB *handle = nullptr;
  if (VELTGroupDBOpenFile(&handle, VELT_GROUP_DB_PREFIX) < 0) return 1;
  ProbePrintStore("name", handle->pGRPName);
  ProbePrintStore("id", handle->pGRPGID);
  ProbePrintStore("desc", handle->pGRPDesc);
  VELTGroupDBClose(handle);
  return 0;
}

}  // namespace

int GroupProbe(const std::string &command, int argc, char **argv) {
  int result = 2;
  // argv[0] is the program and argv[1] the command, so "group-build 50 10 200" needs argc 5.
  // Non-numeric counts read as 0 through atoi. Exit codes are 0 for success, 1 for a failure with
  // the library error, and 2 for usage.
  if (command == "group-build" && argc == 5) result = Build(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]));
  if (command == "group-print" && argc == 2) result = Print();
  if (result == 1) fprintf(stderr, "store_probe: %s failed (velterr=0x%04X)\n", command.c_str(), VLIBErrGet());
  if (result == 2) fprintf(stderr, "usage: store_probe group-build USERS DOMAIN_USERS GROUPS | group-print\n");
  return result;
}
