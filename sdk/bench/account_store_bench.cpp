// The group and share stores against floors that do the same work directly
// (the steps of the call on plain Berkeley DB handles: same files, same
// syncs, same locks), in an appliance root holding a 10,000-group
// "/etc/group" (with its descriptions), a 1,000-share smb.conf and 1,000
// users, one of whom is a member of 1,000 groups and in the write list of
// every share:
// - rebuilds of the group store and of the share store, against the text
//   files parsed, the member lists checked against the stores and the
//   records put into fresh files that are moved into place;
// - every group looked up by name and by gid on an open store, against
//   plain gets of the same records; 1,000 groups read through VELTGroupGet,
//   against the call's own lock, open, check, get and close done directly,
//   and against glibc's getgrnam/getgrgid over the same file (a user's
//   alternative);
// - the rename of that user, which moves its records and rewrites 1,000
//   groups and 1,000 shares in the stores and the seven text files, against
//   the same records rewritten in copies of the stores and the same files
//   rewritten (the four user files synced), under the same locks.
// The benchmarks run inside the root; their report is printed when the
// root's run ends.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "approot/appliance_root.h"
#include "approot/run_benchmarks.h"
#include "group_fixture.h"
#include "group_store_internal.h"
#include "store_body.h"
#include "user_store_internal.h"
#include "velt/account.h"
#include "velt/bdb.h"
#include "velt/ftp.h"
#include "velt/group.h"
#include "velt/share.h"
#include "vlib/lock.h"
#include "plain_store.h"
#include "text_lines.h"

namespace {

constexpr int kUsers = 1000, kGroups = 10000, kShares = 1000;
constexpr const char *kMover = "user0000";

struct Fixture {
  userfixture::Files users;
  groupfixture::Files groups;
  std::string smbConf;
};

const Fixture &TheFixture() {
  static const Fixture fixture = [] {
    Fixture made;
    made.users = userfixture::Generate(kUsers, 0, false);
    made.groups = groupfixture::Generate(made.users, kGroups, 8, 0);
    // The user who moves is a member of every tenth group.
    int index = 0;
    for (groupfixture::Group &group : made.groups.groups) {
      if (group.gid < 65536 || index++ % 10 != 0) continue;
      bool member = false;
      for (const std::string &name : group.members) member = member || name == kMover;
      if (!member) group.members.push_back(kMover);
    }
    made.groups.group = groupfixture::GroupText(made.groups.groups, made.groups.currentGid);
    // Share lists name local users (names with a blank would be quoted).
    std::vector<std::string> names;
    for (const userfixture::Account &account : made.users.accounts)
      if (account.uid >= 1026 && account.name != kMover && account.name.find(' ') == std::string::npos)
        names.push_back(account.name);
    made.smbConf = "[global]\n\tworkgroup = VELTDOM\n\tsecurity = user\n";
    for (int i = 0; i < kShares; ++i) {
      auto name = [&](int offset) { return names[(static_cast<size_t>(i) + offset) % names.size()]; };
      made.smbConf += "[share" + std::to_string(i) + "]\n\tpath = /volume1/share" + std::to_string(i) +
                      "\n\tcomment = \"Share " + std::to_string(i) + "\"\n\tinvalid users = " + name(7) +
                      "\n\twrite list = " + kMover + "," + name(1) + "\n\tread list = " + name(2) +
                      "\n\tguest ok = no\n\twriteable = no\n";
    }
    return made;
  }();
  return fixture;
}

// Local groups with a gid of their own (the store's view of a group file).
std::vector<const groupfixture::Group *> LocalGroups() {
  std::vector<const groupfixture::Group *> groups;
  for (const groupfixture::Group &group : TheFixture().groups.groups)
    if (group.gid >= 65536) groups.push_back(&group);
  return groups;
}

// Every tenth of them: the 1,000 groups read one call at a time.
std::vector<const groupfixture::Group *> EveryTenthGroup() {
  std::vector<const groupfixture::Group *> every, groups = LocalGroups();
  for (size_t i = 0; i < groups.size(); i += 10) every.push_back(groups[i]);
  return every;
}

constexpr const char *kUserNameStore = "/tmp/.db.user.name.0957";
const char *const kGroupStores[3] = {"/tmp/.db.group.name.0957", "/tmp/.db.group.id.0957", "/tmp/.db.group.desc.0957"};
const std::string kDeprecatedKey(VELT_BDB_KEY_DEPRECATED, VELT_BDB_KEY_DEPRECATED_LENGTH);
const std::string kSyncTimeKey(VELT_BDB_KEY_SYNC_TIME, VELT_BDB_KEY_SYNC_TIME_LENGTH);

// The lines of a text file, read with getline as the stores read them.
std::vector<std::string> FileLines(const char *path) {
  std::vector<std::string> lines;
  FILE *in = fopen(path, "r");
  char *line = nullptr;
  size_t capacity = 0;
  for (ssize_t length; in != nullptr && (length = getline(&line, &capacity, in)) > 0;)
    lines.emplace_back(line, line[length - 1] == '\n' ? length - 1 : length);
  free(line);
  if (in != nullptr) fclose(in);
  return lines;
}

// A member list reduced to the stored accounts, in their stored spelling
// ("@name" entries looked up among the groups).
std::string CheckedList(const std::string &list, VELTBDB *users, VELTBDB *groups) {
  std::string checked;
  for (const std::string &entry : PlainSplit(list, ',')) {
    if (entry.empty() || strcasecmp(entry.c_str(), "nobody") == 0) continue;
    bool group = entry[0] == '@' && groups != nullptr;
    const char *value = PlainGet(group ? groups : users, PlainKey(group ? entry.substr(1) : entry));
    if (value == nullptr) continue;
    if (!checked.empty()) checked += ',';
    checked += (group ? "@" : "") + PlainStoredName(value);
  }
  return checked;
}

// The sync time, deprecated mark and the move into place that end every
// build of a store file.
void FinishPlainStore(VELTBDB *store, const char *textFile, const std::string &built, const std::string &live) {
  struct stat status {};
  stat(textFile, &status);
  PlainPutInt(store, kSyncTimeKey, static_cast<int>(status.st_mtime));
  PlainPutInt(store, kDeprecatedKey, 0);
  VELTBDbClose(store);
  rename(built.c_str(), live.c_str());
}

void GroupStoreRebuild(benchmark::State &state) {
  for (auto _ : state)
    if (VELTGroupDBRebuild() != 0) state.SkipWithError("rebuild failed");
}
BENCHMARK(GroupStoreRebuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// The share store built afresh from smb.conf, its lists checked against the
// user and group stores.
void ShareStoreRebuild(benchmark::State &state) {
  for (auto _ : state) {
    unlink(VELT_SHARE_DB_PATH);
    VELTSHAREDB *store = VELTShareDBOpen();
    if (store == nullptr) state.SkipWithError("build failed");
    VELTShareDBClose(store);
  }
}
BENCHMARK(ShareStoreRebuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// By name and by gid on an open store, as the SDK's own walks do.
void GroupStoreGetByNameAndGid(benchmark::State &state) {
  VELTGROUPDB *store = VELTGroupDBOpen();
  void *value = nullptr;
  int size = 0;
  std::vector<const groupfixture::Group *> groups = LocalGroups();
  for (auto _ : state) {
    for (const groupfixture::Group *group : groups) {
      char key[VELT_GROUP_KEY_MAX], idKey[16];
      int length = GroupKeyFromName(group->name.c_str(), key);
      if (length < 0 || VELTBDbGet(store->pGRPName, key, length + 1, &value, &size) != 0 ||
          VELTBDbGet(store->pGRPGID, idKey, UserIdKey(group->gid, idKey), &value, &size) != 0)
        state.SkipWithError("get failed");
    }
  }
  free(value);
  VELTGroupDBClose(store);
}
BENCHMARK(GroupStoreGetByNameAndGid)->Unit(benchmark::kMillisecond)->Iterations(3);

// By name through the public call, which takes the group lock and opens and
// checks the store each time.
void GroupGetCall(benchmark::State &state) {
  std::vector<const groupfixture::Group *> groups = EveryTenthGroup();
  for (auto _ : state) {
    for (const groupfixture::Group *group : groups) {
      VELTGROUP *found = nullptr;
      if (VELTGroupGet(group->name.c_str(), &found) != 0) state.SkipWithError("get failed");
      VELTGroupFree(found);
    }
  }
}
BENCHMARK(GroupGetCall)->Unit(benchmark::kMillisecond)->Iterations(3);

// Its floor, the call's own work done directly for each of the same names:
// the group locks taken shared, the three store files opened, each checked
// (stat, deprecated mark), the two text files stat'ed against the sync
// times, the record read and split into its fields and members, the files
// closed and the locks released.
void SameWorkGroupGet(benchmark::State &state) {
  std::vector<const groupfixture::Group *> groups = EveryTenthGroup();
  for (auto _ : state) {
    for (const groupfixture::Group *group : groups) {
      std::string key = PlainKey(group->name);
      if (ErrVLIBFileLock(VLIB_LOCK_PW | VLIB_LOCK_GR | VLIB_LOCK_SHARED, 5) != 0) state.SkipWithError("lock failed");
      VELTBDB *stores[3];
      for (int i = 0; i < 3; ++i) {
        stores[i] = VELTBDbOpen(kGroupStores[i], O_RDWR, i == 1 ? 1 : 0);
        struct stat status {};
        if (stores[i] == nullptr || stat(kGroupStores[i], &status) != 0 ||
            PlainGet(stores[i], kDeprecatedKey) == nullptr)
          state.SkipWithError("store check failed");
      }
      for (const auto &[store, textFile] : {std::pair{stores[0], VELT_GROUP_FILE}, {stores[2], VELT_GROUP_DESC_FILE}}) {
        struct stat status {};
        const char *stored = PlainGet(store, kSyncTimeKey);
        if (stat(textFile, &status) != 0 || stored == nullptr) state.SkipWithError("sync check failed");
      }
      const char *text = PlainGet(stores[0], key);
      if (text == nullptr) {
        state.SkipWithError("group missing");
      } else {
        std::vector<std::string> fields = PlainSplit(text, ':');
        benchmark::DoNotOptimize(PlainSplit(fields.back(), ','));
      }
      for (VELTBDB *store : stores) VELTBDbClose(store);
      VLIBFileUnlock(VLIB_LOCK_PW | VLIB_LOCK_GR);
    }
  }
}
BENCHMARK(SameWorkGroupGet)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor of the group rebuild: "/etc/group" read twice (the groups, then
// the gid index line), every member checked against the user store, each
// group put under its name and its gid, each description under its name,
// the sync times and marks put, and the three files moved into place.
void SameWorkGroupRebuild(benchmark::State &state) {
  const char *built[3] = {"/tmp/floor.group.name", "/tmp/floor.group.id", "/tmp/floor.group.desc"};
  for (auto _ : state) {
    VELTBDB *users = VELTBDbOpen(kUserNameStore, O_RDONLY, 0);
    VELTBDB *names = VELTBDbOpen(built[0], O_RDWR | O_CREAT | O_TRUNC, 0);
    VELTBDB *ids = VELTBDbOpen(built[1], O_RDWR | O_CREAT | O_TRUNC, 1);
    VELTBDB *descriptions = VELTBDbOpen(built[2], O_RDWR | O_CREAT | O_TRUNC, 0);
    if (users == nullptr || names == nullptr || ids == nullptr || descriptions == nullptr) {
      state.SkipWithError("open failed");
      break;
    }
    for (const std::string &line : FileLines(VELT_GROUP_FILE)) {
      std::vector<std::string> fields = PlainSplit(line, ':');
      if (line[0] == '#' || fields.size() < 4) continue;
      std::string key = PlainKey(fields[0]);
      PlainPut(names, key,
               fields[0] + ":" + fields[1] + ":" + fields[2] + ":" + CheckedList(fields[3], users, nullptr));
      char idKey[16];
      PlainPut(ids, std::string(idKey, static_cast<size_t>(UserIdKey(atoi(fields[2].c_str()), idKey))), key);
    }
    int index = 0;
    for (const std::string &line : FileLines(VELT_GROUP_FILE))
      if (line.rfind("#$_@GID__INDEX@_$", 0) == 0) index = atoi(line.c_str() + 17);
    PlainPutInt(ids, std::string(VELT_BDB_KEY_CURRENT_GID, VELT_BDB_KEY_CURRENT_GID_LENGTH), index);
    for (const std::string &line : FileLines(VELT_GROUP_DESC_FILE))
      if (line[0] != '#') PlainPut(descriptions, PlainKey(line.substr(0, line.find(':'))), line + '\0');
    VELTBDbClose(users);
    FinishPlainStore(names, VELT_GROUP_FILE, built[0], "/tmp/floor.live.group.name");
    FinishPlainStore(ids, VELT_GROUP_FILE, built[1], "/tmp/floor.live.group.id");
    FinishPlainStore(descriptions, VELT_GROUP_DESC_FILE, built[2], "/tmp/floor.live.group.desc");
  }
}
BENCHMARK(SameWorkGroupRebuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor of the share rebuild: smb.conf read, each share's lists checked
// against the user and group stores, its record packed and put under its
// name, each reserved section's lines put under its own key, the sync time
// and mark put, and the file moved into place.
void SameWorkShareRebuild(benchmark::State &state) {
  for (auto _ : state) {
    VELTBDB *users = VELTBDbOpen(kUserNameStore, O_RDONLY, 0);
    VELTBDB *groups = VELTBDbOpen(kGroupStores[0], O_RDONLY, 0);
    VELTBDB *shares = VELTBDbOpen("/tmp/floor.share", O_RDWR | O_CREAT | O_TRUNC, 0);
    if (users == nullptr || groups == nullptr || shares == nullptr) {
      state.SkipWithError("open failed");
      break;
    }
    std::string section;
    std::map<std::string, std::string> keys;
    std::string reserved;
    auto store = [&] {
      if (section.empty()) return;
      if (strcasecmp(section.c_str(), "global") == 0) {
        PlainPut(shares, "#global", reserved);
      } else {
        // Header, offsets and sizes, then the strings, as a share value.
        std::string value(48, '\0');
        for (const char *list : {"read list", "write list", "invalid users"})
          value += CheckedList(keys[list], users, groups) + '\0';
        value += keys["path"] + '\0' + keys["comment"] + '\0' + section + '\0';
        PlainPut(shares, PlainKey(section), value);
      }
      keys.clear();
      reserved.clear();
    };
    for (const std::string &line : FileLines(VELT_SMB_CONF_FILE)) {
      if (line[0] == '[') {
        store();
        section = line.substr(1, line.rfind(']') - 1);
        continue;
      }
      size_t first = line.find_first_not_of(" \t");
      if (first == std::string::npos) continue;
      size_t equals = line.find('=');
      reserved += line.substr(first) + '\0';
      if (equals == std::string::npos) continue;
      size_t keyEnd = line.find_last_not_of(" \t", equals - 1), valueStart = line.find_first_not_of(" \t", equals + 1);
      keys[line.substr(first, keyEnd + 1 - first)] = valueStart == std::string::npos ? "" : line.substr(valueStart);
    }
    store();
    VELTBDbClose(users);
    VELTBDbClose(groups);
    FinishPlainStore(shares, VELT_SMB_CONF_FILE, "/tmp/floor.share", "/tmp/floor.live.share");
  }
}
BENCHMARK(SameWorkShareRebuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// The old floor of the group rebuild, for scale: each line of the two group
// files under its name, and the gid index, in plain files, nothing checked.
void PlainGroupBulkLoad(benchmark::State &state) {
  const groupfixture::Files &files = TheFixture().groups;
  for (auto _ : state) {
    VELTBDB *names = VELTBDbOpen("/tmp/plain.name", O_RDWR | O_CREAT | O_TRUNC, 0);
    VELTBDB *ids = VELTBDbOpen("/tmp/plain.id", O_RDWR | O_CREAT | O_TRUNC, 1);
    for (const groupfixture::Group &group : files.groups) {
      std::string line = groupfixture::GroupLine(group);
      VELTBDbSet(names, group.name.data(), static_cast<int>(group.name.size()), line.c_str(),
                 static_cast<int>(line.size()) + 1);
      char idKey[16];
      VELTBDbSet(ids, idKey, UserIdKey(group.gid, idKey), group.name.c_str(), static_cast<int>(group.name.size()) + 1);
    }
    VELTBDbClose(names);
    VELTBDbClose(ids);
    VELTBDB *descriptions = VELTBDbOpen("/tmp/plain.desc", O_RDWR | O_CREAT | O_TRUNC, 0);
    for (const std::string &line : Lines(files.groupDesc)) {
      size_t colon = line.find(':');
      VELTBDbSet(descriptions, line.data(), static_cast<int>(colon), line.c_str(), static_cast<int>(line.size()) + 1);
    }
    VELTBDbClose(descriptions);
  }
}
BENCHMARK(PlainGroupBulkLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

// The old floor of the share rebuild, for scale: each section's text under
// its name, nothing parsed or checked.
void PlainShareBulkLoad(benchmark::State &state) {
  std::vector<std::pair<std::string, std::string>> sections;
  for (const std::string &line : Lines(TheFixture().smbConf)) {
    if (line[0] == '[') {
      sections.push_back({line.substr(1, line.size() - 2), ""});
    } else {
      sections.back().second += line + "\n";
    }
  }
  for (auto _ : state) {
    VELTBDB *shares = VELTBDbOpen("/tmp/plain.share", O_RDWR | O_CREAT | O_TRUNC, 0);
    for (const auto &[name, text] : sections)
      VELTBDbSet(shares, name.data(), static_cast<int>(name.size()), text.c_str(), static_cast<int>(text.size()) + 1);
    VELTBDbClose(shares);
  }
}
BENCHMARK(PlainShareBulkLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

void PlainGroupGets(benchmark::State &state) {
  VELTBDB *names = VELTBDbOpen("/tmp/plain.name", O_RDONLY, 0);
  VELTBDB *ids = VELTBDbOpen("/tmp/plain.id", O_RDONLY, 1);
  if (names == nullptr || ids == nullptr) {
    state.SkipWithError("run PlainGroupBulkLoad first");
    return;
  }
  void *value = nullptr;
  int size = 0;
  std::vector<const groupfixture::Group *> groups = LocalGroups();
  for (auto _ : state) {
    for (const groupfixture::Group *group : groups) {
      char idKey[16];
      if (VELTBDbGet(names, group->name.data(), static_cast<int>(group->name.size()), &value, &size) != 0 ||
          VELTBDbGet(ids, idKey, UserIdKey(group->gid, idKey), &value, &size) != 0)
        state.SkipWithError("plain get failed");
    }
  }
  free(value);
  VELTBDbClose(names);
  VELTBDbClose(ids);
}
BENCHMARK(PlainGroupGets)->Unit(benchmark::kMillisecond)->Iterations(3);

// A user's alternative: glibc reads the root's "/etc/group" (its first line,
// the gid index, is a comment to it).
void GlibcGetgrnamAndGetgrgid(benchmark::State &state) {
  std::vector<const groupfixture::Group *> groups = EveryTenthGroup();
  for (auto _ : state) {
    for (const groupfixture::Group *group : groups) {
      if (getgrnam(group->name.c_str()) == nullptr || getgrgid(static_cast<gid_t>(group->gid)) == nullptr)
        state.SkipWithError("glibc get failed");
    }
  }
}
BENCHMARK(GlibcGetgrnamAndGetgrgid)->Unit(benchmark::kMillisecond)->Iterations(3);

// One rename of the user who is in 1,000 groups and 1,000 shares; the next
// iteration renames the user back.
void UserRenameReachingGroupsAndShares(benchmark::State &state) {
  const char *names[] = {kMover, "mover"};
  int round = 0;
  for (auto _ : state) {
    const char *from = names[round % 2], *to = names[(round + 1) % 2];
    ++round;
    VELTUSER *user = nullptr;
    if (VELTUserGet(from, &user) != 0) {
      state.SkipWithError("user missing");
      break;
    }
    user->szName = const_cast<char *>(to);
    if (VELTUserSet(from, user) != 0) state.SkipWithError("rename failed");
    VELTUserFree(user);
  }
}
BENCHMARK(UserRenameReachingGroupsAndShares)->Unit(benchmark::kMillisecond)->Iterations(2);

// Every occurrence of from in text replaced by to.
std::string Replaced(std::string text, const std::string &from, const std::string &to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Rewrites every record of the store file whose value names from, the walk
// first, the puts after it.
void RewriteRecordsNaming(const std::string &path, const std::string &from, const std::string &to) {
  VELTBDB *store = VELTBDbOpen(path.c_str(), O_RDWR, 0);
  if (store == nullptr) return;
  std::vector<std::pair<std::string, std::string>> changed;
  DBT key{}, value{};
  for (int flag = R_FIRST; store->db->seq(store->db, &key, &value, flag) == 0; flag = R_NEXT) {
    std::string text(static_cast<const char *>(value.data), value.size);
    if (text.find(from) != std::string::npos)
      changed.emplace_back(std::string(static_cast<const char *>(key.data), key.size), Replaced(text, from, to));
  }
  for (const auto &[name, text] : changed) PlainPut(store, name, text);
  VELTBDbClose(store);
}

// Its floor, the same work done directly under the same locks: the user's
// records moved to the new name in copies of the four name-keyed user store
// files, every group and share record that names the user rewritten in
// copies of the group and share stores (each walked whole, as the rename
// walks them), and the seven text files rewritten beside the live ones
// through temporary files, the four user files synced as the user dump
// syncs them.
void SameWorkRename(benchmark::State &state) {
  const char *userStores[] = {"/tmp/.db.user.name.0957", "/tmp/.db.user.misc.0957", "/tmp/.db.user.shadow.0957",
                              "/tmp/.db.user.smb.0957"};
  const char *walkedStores[] = {"/tmp/.db.group.name.0957", VELT_SHARE_DB_PATH};
  const char *paths[] = {"/etc/passwd", "/etc/shadow",     "/etc/veltuser.conf",    "/usr/velt/etc/private/smbpasswd",
                         "/etc/group",  "/etc/group_desc", "/usr/velt/etc/smb.conf"};
  // Each round starts from fresh copies, so each moves the user as stored.
  const std::string from = kMover, to = "mover";
  for (auto _ : state) {
    state.PauseTiming();
    auto copyOf = [](const char *path) { return std::string(path) + ".floor"; };
    for (const char *store : userStores)
      std::filesystem::copy_file(store, copyOf(store), std::filesystem::copy_options::overwrite_existing);
    for (const char *store : walkedStores)
      std::filesystem::copy_file(store, copyOf(store), std::filesystem::copy_options::overwrite_existing);
    std::vector<std::string> texts;
    for (const char *path : paths) {
      std::string text;
      for (const std::string &line : FileLines(path)) text += line + "\n";
      texts.push_back(text);
    }
    state.ResumeTiming();
    if (ErrVLIBFileLock(VLIB_LOCK_PW | VLIB_LOCK_GR | VLIB_LOCK_SMB | VLIB_LOCK_EXCLUSIVE, 5) != 0)
      state.SkipWithError("lock failed");
    std::string oldKey = PlainKey(from), newKey = PlainKey(to);
    for (const char *path : userStores) {
      VELTBDB *store = VELTBDbOpen(copyOf(path).c_str(), O_RDWR, 0);
      const char *record = store != nullptr ? PlainGet(store, oldKey) : nullptr;
      if (record == nullptr && path == userStores[0]) {
        state.SkipWithError("user record missing");
      } else if (record != nullptr) {  // not every user has every record
        std::string moved = Replaced(record, from, to);
        DBT key{const_cast<char *>(oldKey.data()), oldKey.size()};
        store->db->del(store->db, &key, 0);
        PlainPut(store, newKey, moved);
      }
      if (store != nullptr) VELTBDbClose(store);
    }
    for (const char *path : walkedStores) RewriteRecordsNaming(copyOf(path), from, to);
    for (size_t i = 0; i < texts.size(); ++i) {
      std::string text = Replaced(texts[i], from, to), temporary = copyOf(paths[i]) + ".tmp";
      FILE *out = fopen(temporary.c_str(), "w");
      bool written = out != nullptr && fwrite(text.data(), 1, text.size(), out) == text.size() && fflush(out) == 0 &&
                     (i >= 4 || fsync(fileno(out)) == 0);
      if (out != nullptr && fclose(out) != 0) written = false;
      if (!written || rename(temporary.c_str(), copyOf(paths[i]).c_str()) != 0) state.SkipWithError("rewrite failed");
    }
    VLIBFileUnlock(VLIB_LOCK_PW | VLIB_LOCK_GR | VLIB_LOCK_SMB);
  }
}
BENCHMARK(SameWorkRename)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char **argv) {
  approot::ApplianceRoot root;
  const Fixture &fixture = TheFixture();
  InstallUserFiles(root, fixture.users);
  root.writeFile("/etc/group", fixture.groups.group);
  root.writeFile("/etc/group_desc", fixture.groups.groupDesc);
  root.writeFile("/usr/velt/etc/private/domain_group", "");
  root.writeFile("/usr/velt/etc/smb.conf", fixture.smbConf);
  root.writeFile(VELT_FTP_CHROOT_LIST, "user0001\n");
  root.writeFile("/etc/nsswitch.conf", "passwd: files\ngroup: files\n");
  approot::RunOptions options;
  options.timeoutSeconds = 3600;
  approot::RunResult result = approot::RunBenchmarks(root, argc, argv, options);
  return result.exited() ? result.exitStatus : 1;
}
