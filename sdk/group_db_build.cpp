#include <syslog.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "group_store_internal.h"
#include "user_store_internal.h"
#include "velt/user.h"
#include "vlib/error.h"
#include "vlib/proc.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// Every group line under its upper-cased name, with its members reduced to
// the stored users, and the name under its gid.
int GroupDBGroupsBuild(VELTGROUPDB *handle, VELTUSERDB *users) {
  char *valid = nullptr;
  int validSize = 0;
  // Asked once for the whole file: the questions read smb.conf, the Samba
  // state and the user store, which no group line changes.
  UserValidListDomain domain = UserValidListDomainAsk(nullptr, users);
  int result = UserFileEachLine(VELT_GROUP_FILE, [&](char *line, int number) {
    std::string name, members;
    int gid = 0;
    int parsed = GroupLineParse(line, &name, &gid, &members);
    if (parsed <= 0) return parsed;
    char key[VELT_GROUP_KEY_MAX];
    int keyLength = GroupKeyFromName(name.c_str(), key);
    if (keyLength < 0) {
      syslog(LOG_WARNING, "%s:%d %s line %d skipped: its name does not fit a key", kSource, __LINE__, VELT_GROUP_FILE,
             number);
      return VLIBErrGet() == VLIB_ERR_BAD_GROUP_NAME ? 0 : -1;
    }
    if (UserValidListFromText(members.c_str(), &valid, &validSize, nullptr, users, domain) != 0) {
      syslog(LOG_ERR, "%s:%d UserValidListFromText() failed! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
      return -1;
    }
    // The first three fields as read, then the valid members.
    std::string value = std::string(line, strlen(line) - members.size()) + valid;
    char idKey[12];
    if (VELTBDbSet(handle->pGRPName, key, keyLength + 1, value.c_str(), static_cast<int>(value.size()) + 1) != 0 ||
        VELTBDbSet(handle->pGRPGID, idKey, UserIdKey(gid, idKey), key, keyLength + 1) != 0) {
      syslog(LOG_ERR, "%s:%d VELTBDbSet() failed! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
      return -1;
    }
    return 0;
  });
  free(valid);
  if (result == -2) syslog(LOG_ERR, "%s:%d feof failed. errno=%d/%m", kSource, __LINE__, errno);
  return result == 0 ? 0 : -1;
}

// "#CURRENT_GID" from the index line of "/etc/group", or the largest gid
// when the line is missing or out of range.
int GroupDBNextGidBuild(VELTGROUPDB *handle) {
  int number = -1;
  if (UserFileEachLine(VELT_GROUP_FILE,
                       [&number](char *line, int) { return GroupIndexLineParse(line, &number) == 1 ? 1 : 0; }) != 0)
    return -1;
  if (number < VELT_GROUP_GID_FIRST || number > VELT_GROUP_GID_LAST) {
    number = GroupLargestGid(handle);
    if (number < 0) return -1;
  }
  if (VELTBDbSet(handle->pGRPGID, VELT_BDB_KEY_CURRENT_GID, VELT_BDB_KEY_CURRENT_GID_LENGTH, &number, sizeof number) !=
      0) {
    VLIBErrSet(VLIB_ERR_STORE, kSource, __LINE__);
    return -1;
  }
  return 0;
}

// Every description line under its upper-cased name.
int GroupDBDescBuild(VELTGROUPDB *handle) {
  int result = UserFileEachLine(VELT_GROUP_DESC_FILE, [handle](char *line, int) {
    if (line[0] == '#') return 0;
    const char *colon = strchr(line, ':');
    if (colon == nullptr) {
      syslog(LOG_ERR, "%s:%d %s format error, group name = %s", kSource, __LINE__, VELT_GROUP_DESC_FILE, line);
      return 0;
    }
    std::string name(line, static_cast<size_t>(colon - line));
    char key[VELT_GROUP_KEY_MAX];
    int keyLength = GroupKeyFromName(name.c_str(), key);
    if (keyLength < 0) return VLIBErrGet() == VLIB_ERR_BAD_GROUP_NAME ? 0 : -1;
    return VELTBDbSet(handle->pGRPDesc, key, keyLength + 1, line, static_cast<int>(strlen(line)) + 1) == 0 ? 0 : -1;
  });
  return result == 0 ? 0 : -1;
}

}  // namespace

int VELTGroupDBBuild(VELTGROUPDB *handle) {
  if (handle == nullptr || handle->pGRPName == nullptr || handle->pGRPGID == nullptr || handle->pGRPDesc == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  VELTUSERDB *users = VELTUserDBOpen();
  if (users == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  int groups = GroupDBGroupsBuild(handle, users);
  VELTUserDBClose(users);
  if (groups != 0 || GroupDBNextGidBuild(handle) != 0) return -1;
  // Without the domain's groups the local ones still work: report and go on.
  if (GroupDBDomainBuild(handle->pGRPName) != 0) {
    syslog(LOG_ERR, "%s:%d GroupDBDomainBuild() failed! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    VELTProcExec("/usr/velt/bin/veltlogset1", "sys", "err", "0x1180050A");
  }
  if (GroupDBDescBuild(handle) != 0) return -1;
  return GroupDbConfSyncTimeSet(handle);
}
