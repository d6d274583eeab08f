// Several processes change users, groups and shares at once through the
// account calls (new users and renames with VELTUserSetMany, groups with
// VELTGroupSet, share and store deletes under the account lock) while
// others list them. Every change must survive the others: a rename reaches
// the groups and shares another process wrote a moment before, and the
// stores end equal to fresh builds of the files. pwck, grpck and testparm
// read the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "fork_and_wait.h"
#include "group_fixture.h"
#include "store_body.h"
#include "store_compare.h"
#include "velt/account.h"
#include "velt/group.h"
#include "velt/share.h"
#include "vlib/lock.h"
#include "vlib/szlist.h"
#include "vlib/str.h"

namespace {

using approot::ApplianceRoot;

constexpr int kChangeLock = VLIB_LOCK_PW | VLIB_LOCK_GR | VLIB_LOCK_SMB | VLIB_LOCK_EXCLUSIVE;  // 0x76
constexpr int kWriters = 4, kReaders = 2, kRounds = 6;

// The names writer w uses in round r.
std::string NewName(int w, int r) { return "w" + std::to_string(w) + "a" + std::to_string(r); }
std::string RenamedName(int w, int r) { return "w" + std::to_string(w) + "r" + std::to_string(r); }
std::string SpareName(int w, int r) { return "w" + std::to_string(w) + "b" + std::to_string(r); }
std::string GroupName(int w, int r) { return "w" + std::to_string(w) + "g" + std::to_string(r); }
std::string RenamedGroup(int w, int r) { return "w" + std::to_string(w) + "h" + std::to_string(r); }
std::string ListShare(int w) { return "w" + std::to_string(w) + "s"; }
std::string RoundShare(int w, int r) { return "w" + std::to_string(w) + "t" + std::to_string(r); }

bool Renamed(int r) { return r % 2 == 1; }
bool SpareDeleted(int r) { return r % 3 == 2; }
bool GroupRenamed(int r) { return r % 4 == 1; }
bool GroupDeleted(int r) { return r % 4 == 2; }
bool RoundShareDeleted(int r) { return r % 2 == 0; }
std::string FinalName(int w, int r) { return Renamed(r) ? RenamedName(w, r) : NewName(w, r); }
std::string FinalGroup(int w, int r) { return GroupRenamed(r) ? RenamedGroup(w, r) : GroupName(w, r); }

std::string Upper(std::string text) {
  for (char &c : text) c = static_cast<char>(toupper(c));
  return text;
}

// A call that gave up on a lock held by the others changed nothing: it is
// tried again, as a caller would.
bool Retried(const std::function<int()> &call) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (call() == 0) return true;
    if (VLIBErrGet() != VLIB_ERR_LOCK) return false;
  }
  return false;
}

// A change straight in the share and group stores, under the lock the
// account calls take, ending with the dumps.
bool StoreChange(const std::function<bool(VELTSHAREDB *, VELTGROUPDB *)> &change) {
  if (ErrVLIBFileLock(kChangeLock, 60) != 0) return false;
  VELTSHAREDB *shares = VELTShareDBOpen();
  VELTGROUPDB *groups = VELTGroupDBOpen();
  bool done = shares != nullptr && groups != nullptr && change(shares, groups);
  VELTGroupDBClose(groups);
  VELTShareDBClose(shares);
  VLIBFileUnlock(kChangeLock);
  return done;
}

// The stored share of a name, in a new record; NULL when there is none.
VELTSHARE *FindShare(VELTSHAREDB *shares, const std::string &name) {
  VELTSHARE *share = nullptr;
  while (VELTShareDBCursorGet(shares, &share) == 0)
    if (name == share->szName) {
      VELTSHARE *copy = VELTShareAlloc(share);
      VELTShareFree(share);
      return copy;
    }
  VELTShareFree(share);
  return nullptr;
}

bool PutShare(VELTSHAREDB *shares, const std::string &name, const std::string &writeList) {
  std::string path = "/volume1/" + name;
  VELTSHARE share{};
  share.szName = const_cast<char *>(name.c_str());
  share.szComment = const_cast<char *>("");
  share.szPath = path.data();
  share.szInvalidUsers = const_cast<char *>("");
  share.szWriteList = const_cast<char *>(writeList.c_str());
  share.szReadList = const_cast<char *>("");
  share.fType = VELT_SHARE_READ_WRITE;
  share.browseable = 1;
  return VELTShareDBSet(shares, name.c_str(), &share) == 0 && VELTShareDBDump(shares) == 0;
}

bool AppendToWriteList(VELTSHAREDB *shares, const std::string &shareName, const std::string &user) {
  VELTSHARE *share = FindShare(shares, shareName);
  std::string list = share == nullptr ? "" : share->szWriteList;
  VELTShareFree(share);
  return PutShare(shares, shareName, list.empty() ? user : list + "," + user);
}

int NewUsers(const std::vector<std::string> &names) {
  std::vector<VELTUSER *> users(names.size());
  std::vector<const char *> oldNames(names.size(), nullptr);
  for (size_t i = 0; i < names.size(); ++i)
    VELTUserAlloc(&users[i], names[i].c_str(), "pw", -1, -1, "", "", "/bin/sh", -1, 0, "", 0);
  int result = VELTUserSetMany(oldNames.data(), users.data(), static_cast<int>(users.size()));
  for (VELTUSER *user : users) VELTUserFree(user);
  return result;
}

int RenameUser(const std::string &from, const std::string &to) {
  VELTUSER *user = nullptr;
  if (VELTUserGet(from.c_str(), &user) != 0) return -1;
  user->szName = const_cast<char *>(to.c_str());
  const char *oldName = from.c_str();
  int result = VELTUserSetMany(&oldName, &user, 1);
  VELTUserFree(user);
  return result;
}

int NewGroup(const std::string &name, const std::string &member) {
  const char *members[] = {member.c_str(), nullptr};
  VELTGROUP *group = nullptr;
  int result = VELTGroupAlloc2(&group, name.c_str(), -1, members) == 0 ? VELTGroupSet(nullptr, group) : -1;
  VELTGroupFree(group);
  return result;
}

int RenameGroup(const std::string &from, const std::string &to) {
  VELTGROUP *group = nullptr, *renamed = nullptr;
  if (VELTGroupGet(from.c_str(), &group) != 0) return -1;
  int result = VELTGroupAlloc2(&renamed, to.c_str(), group->gid, group->ppszMember) == 0
                   ? VELTGroupSet(from.c_str(), renamed)
                   : -1;
  VELTGroupFree(group);
  VELTGroupFree(renamed);
  return result;
}

bool DeleteUser(const std::string &name) {
  if (ErrVLIBFileLock(kChangeLock, 60) != 0) return false;
  VELTUSERDB *users = VELTUserDBOpen();
  bool done = users != nullptr && VELTUserDBDelete(users, Upper(name).c_str()) == 0 && VELTUserDBDump(users) == 0;
  VELTUserDBClose(users);
  VLIBFileUnlock(kChangeLock);
  return done;
}

// Writer w, round r: two new users, a group holding the first, the first
// added to the writer's share, and a share of the round whose write list
// holds the first user and the group; then, as the round's number says,
// the first user renamed, the second deleted, the group renamed or
// deleted, the round's share deleted.
int Writer(int w) {
  for (int r = 0; r < kRounds; ++r) {
    std::string name = NewName(w, r);
    if (!Retried([&] { return NewUsers({name, SpareName(w, r)}); })) return 10;
    if (!Retried([&] { return NewGroup(GroupName(w, r), name); })) return 11;
    if (!StoreChange([&](VELTSHAREDB *shares, VELTGROUPDB *) {
          return AppendToWriteList(shares, ListShare(w), name) &&
                 PutShare(shares, RoundShare(w, r), name + ",@" + GroupName(w, r));
        }))
      return 12;
    if (Renamed(r) && !Retried([&] { return RenameUser(name, RenamedName(w, r)); })) return 13;
    if (SpareDeleted(r) && !DeleteUser(SpareName(w, r))) return 14;
    if (GroupRenamed(r) && !Retried([&] { return RenameGroup(GroupName(w, r), RenamedGroup(w, r)); })) return 17;
    if (GroupDeleted(r) && !StoreChange([&](VELTSHAREDB *, VELTGROUPDB *groups) {
          std::string key = Upper(GroupName(w, r));
          return VELTGroupDBDelete(groups, key.c_str(), static_cast<int>(key.size())) == 0 &&
                 VELTGroupDBDump(groups) == 0;
        }))
      return 15;
    if (RoundShareDeleted(r) && !StoreChange([&](VELTSHAREDB *shares, VELTGROUPDB *) {
          return VELTShareDBDelete(shares, RoundShare(w, r).c_str()) == 0 && VELTShareDBDump(shares) == 0;
        }))
      return 16;
  }
  return 0;
}

// Lists users and shares and reads a group and a user, as the pages of the
// appliance do while others change them.
int Reader() {
  for (int r = 0; r < 4 * kRounds; ++r) {
    VELTLOCALUSERINFO *users = nullptr;
    if (!Retried([&] { return VELTLocalUserInfoEnum(&users) >= 30 ? 0 : -1; })) return 50;
    VELTLocalUserInfoFree(&users);
    VLIBSZLIST *shares = PslVLIBSzListAlloc(VLIB_SZLIST_MIN_SIZE);
    bool listed = Retried([&] {
      VLIBSzListReset(shares);
      return VELTShareEnum(&shares, VELT_SHARE_KIND_ORDINARY) >= 1 ? 0 : -1;
    });
    VLIBSzListFree(shares);
    if (!listed) return 51;
    VELTGROUP *group = nullptr;
    if (!Retried([&] { return VELTGroupGet("administrators", &group); })) return 52;
    VELTGroupFree(group);
    VELTUSER *user = nullptr;
    if (!Retried([&] { return VELTUserGet("admin", &user); })) return 53;
    VELTUserFree(user);
  }
  return 0;
}

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> all;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    all.push_back(text.substr(start, end - start));
  return all;
}

// The lines of a file that begin with "w" (the writers' names), cut at the
// first ':' unless whole is set, sorted.
std::vector<std::string> WriterLines(const std::string &text, bool whole) {
  std::vector<std::string> found;
  for (const std::string &line : Lines(text))
    if (line[0] == 'w') found.push_back(whole ? line : line.substr(0, line.find(':')));
  std::sort(found.begin(), found.end());
  return found;
}

// The sections of the writers' shares: "name|write list" (without the
// "nobody" the dump frames lists with), sorted.
std::vector<std::string> WriterShares(const std::string &conf) {
  std::vector<std::string> found;
  std::string section;
  for (const std::string &line : Lines(conf)) {
    if (line[0] == '[') section = line.substr(1, line.find(']') - 1);
    if (section[0] == 'w' && line.rfind("\twrite list=", 0) == 0) {
      std::string list = line.substr(12);
      if (list.rfind("nobody,", 0) == 0 && list.size() >= 14) list = list.substr(7, list.size() - 14);
      found.push_back(section + "|" + list);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(AccountConcurrency, NoUserGroupOrShareChangeIsLostAndStoresEqualFreshBuilds) {
  ApplianceRoot root;
  userfixture::Files users = userfixture::Generate(30, 2, false);
  groupfixture::Files groups = groupfixture::Generate(users, 40, 10, 2);
  InstallUserFiles(root, users);
  root.writeFile("/etc/group", groups.group);
  root.writeFile("/etc/group_desc", groups.groupDesc);
  root.writeFile("/usr/velt/etc/private/domain_group", groups.domainGroupList);
  auto result = root.runBody([] {
    int failures = ForkAndWait(kWriters + kReaders, [](int i) { return i < kWriters ? Writer(i) : Reader(); });
    if (failures != 0) return failures;
    VELTUSERDB *userStore = VELTUserDBOpen();
    VELTGROUPDB *groupStore = VELTGroupDBOpen();
    VELTSHAREDB *shareStore = VELTShareDBOpen();
    STORE_CHECK(userStore != nullptr && groupStore != nullptr && shareStore != nullptr);
    STORE_CHECK(EqualsFreshBuild(userStore, false));
    STORE_CHECK(EqualsFreshBuild(groupStore));
    STORE_CHECK(EqualsFreshBuild(shareStore));
    VELTShareDBClose(shareStore);
    VELTGroupDBClose(groupStore);
    VELTUserDBClose(userStore);
    return 0;
  });
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;

  std::vector<std::string> expectedUsers, expectedGroups, expectedShares;
  for (int w = 0; w < kWriters; ++w) {
    std::string listShare;
    for (int r = 0; r < kRounds; ++r) {
      expectedUsers.push_back(FinalName(w, r));
      if (!SpareDeleted(r)) expectedUsers.push_back(SpareName(w, r));
      if (!GroupDeleted(r)) expectedGroups.push_back(FinalGroup(w, r) + "|" + FinalName(w, r));
      if (!RoundShareDeleted(r))
        expectedShares.push_back(RoundShare(w, r) + "|" + FinalName(w, r) + ",@" + FinalGroup(w, r));
      listShare += (r > 0 ? "," : "") + FinalName(w, r);
    }
    expectedShares.push_back(ListShare(w) + "|" + listShare);
  }
  std::sort(expectedUsers.begin(), expectedUsers.end());
  std::sort(expectedGroups.begin(), expectedGroups.end());
  std::sort(expectedShares.begin(), expectedShares.end());

  UserFileTexts texts = ReadUserFiles(root);
  for (const std::string *text : {&texts.passwd, &texts.shadow, &texts.settings, &texts.smbpasswd})
    EXPECT_EQ(WriterLines(*text, false), expectedUsers) << *text;
  std::vector<std::string> groupLines;
  for (const std::string &line : WriterLines(root.readFile("/etc/group"), true))
    groupLines.push_back(line.substr(0, line.find(':')) + "|" + line.substr(line.rfind(':') + 1));
  EXPECT_EQ(groupLines, expectedGroups) << root.readFile("/etc/group");
  EXPECT_EQ(WriterShares(root.readFile("/usr/velt/etc/smb.conf")), expectedShares)
      << root.readFile("/usr/velt/etc/smb.conf");

  std::string pwck = "pwck -r -q --badname " + ShellQuoted(root.hostPath("/etc/passwd").string()) + " " +
                     ShellQuoted(root.hostPath("/etc/shadow").string()) + " >/dev/null 2>&1";
  EXPECT_EQ(system(pwck.c_str()), 0);
  EXPECT_EQ(GrpckComplaints(root), std::vector<std::string>{});
  std::string testparm =
      "testparm -s " + ShellQuoted(root.hostPath("/usr/velt/etc/smb.conf").string()) + " >/dev/null 2>&1";
  EXPECT_EQ(system(testparm.c_str()), 0);
}

}  // namespace
