/*
 * Builds a share record from the keys of a parsed share section. Each of the three access lists is
 * read into stored form and checked against the group and user stores, so unknown names drop out.
 * The type comes from the first list that holds the whole entry "@users", and otherwise from guest
 * ok and writeable. The record handed to VELTShareAlloc points into the keys, the name and the
 * local list strings.
 */
#include <syslog.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "group_store_internal.h"
#include "share_internal.h"
#include "velt/group.h"
#include "vlib/error.h"
#include "vlib/szhash.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// The list in its stored spelling, unknown names dropped. When the lists
// cannot be checked the list stays as it was read: an emptied "invalid
// users" would let in the accounts it denies.
std::string ValidatedList(const std::string &read, int index, VELTGROUPDB *groups, VELTUSERDB *users,
                          const UserValidListDomain &domain) {
  // An empty list needs no lookup and logs nothing.
  if (read.empty()) return read;
  char *valid = nullptr;
  int size = 0;
  std::string list = read;
  if (UserValidListFromText(read.c_str(), &valid, &size, groups, users, domain) == 0 && valid != nullptr)
    list = valid;
  else
    syslog(LOG_NOTICE, "%s:%d VELTUserGetValidUserList2 error. sz[%d]=[%s]", kSource, __LINE__, index, read.c_str());
  free(valid);
  return list;
}

// "@users" as a whole entry of the list ("@users2" is another group).
bool NamesEveryUser(const std::string &list) { return ("," + list + ",").find(",@users,") != std::string::npos; }

// Lists are tested in the order invalid, write, read: "@users" in invalid users gives no access
// even when the write list also names it. Otherwise guest ok and writeable decide, with read-only
// as the fallback when they are missing or form an unknown pair.
int FTypeOf(const std::string lists[3], const VLIBSZHASH *keys) {
  const int byList[3] = {VELT_SHARE_NO_ACCESS, VELT_SHARE_READ_WRITE, VELT_SHARE_READ_ONLY};
  for (int i = 0; i < 3; ++i)
    if (NamesEveryUser(lists[i])) return byList[i];
  const char *guestOk = SzVLIBSzHashGetValue(keys, "guest ok");
  const char *writeable = SzVLIBSzHashGetValue(keys, "writeable");
  int fType = ShareFTypeGetFromConf(guestOk, writeable);
  if (fType > 0) return fType;
  syslog(LOG_ERR, "%s:%d errno=%d unknown error!! guest ok = %s, writeable = %s", kSource, __LINE__, VLIBErrGet(),
         guestOk != nullptr ? guestOk : "NULL", writeable != nullptr ? writeable : "NULL");
  return VELT_SHARE_READ_ONLY;
}

bool IsYes(const VLIBSZHASH *keys, const char *key) {
  const char *value = SzVLIBSzHashGetValue(keys, key);
  return value != nullptr && strcmp(value, "yes") == 0;
}

}  // namespace

VELTSHARE *ShareRecordFromKeys(const char *name, const VLIBSZHASH *keys, VELTGROUPDB *groups, VELTUSERDB *users,
                               const UserValidListDomain &domain) {
  if (name == nullptr || keys == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return nullptr;
  }
  // The order here matches lists[], FTypeOf's byList and the three list fields set below.
  const char *const listKeys[3] = {"invalid users", "write list", "read list"};
  std::string lists[3];
  for (int i = 0; i < 3; ++i)
    lists[i] = ValidatedList(ShareListFromConf(SzVLIBSzHashGetValue(keys, listKeys[i])), i, groups, users, domain);
  const char *browseable = SzVLIBSzHashGetValue(keys, "browseable");
  VELTSHARE share{};
  share.szName = const_cast<char *>(name);
  share.szComment = const_cast<char *>(SzVLIBSzHashGetValue(keys, "comment"));
  share.szPath = const_cast<char *>(SzVLIBSzHashGetValue(keys, "path"));
  share.szInvalidUsers = lists[0].data();
  share.szWriteList = lists[1].data();
  share.szReadList = lists[2].data();
  share.fType = FTypeOf(lists, keys);
  // Browseable defaults to 1, and only the exact value "no" clears it.
  share.browseable = browseable != nullptr && strcmp(browseable, "no") == 0 ? 0 : 1;
  // Each ftp flag is set only by the exact value "yes".
  share.ftpFlags = (IsYes(keys, "ftp disable list") ? VELT_SHARE_FTP_DISABLE_LIST : 0) |
                   (IsYes(keys, "ftp disable modify") ? VELT_SHARE_FTP_DISABLE_MODIFY : 0) |
                   (IsYes(keys, "ftp disable download") ? VELT_SHARE_FTP_DISABLE_DOWNLOAD : 0);
  return VELTShareAlloc(&share);
}
