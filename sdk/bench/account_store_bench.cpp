// The group and share stores against their floors, in an appliance root
// holding a 10,000-group "/etc/group" (with its descriptions), a
// 1,000-share smb.conf and 1,000 users, one of whom is a member of 1,000
// groups and in the write list of every share:
// - rebuilds of the group store and of the share store, against the same
//   records bulk-loaded into plain Berkeley DB files;
// - every group looked up by name and by gid, against plain gets of the
//   same records, and against glibc's getgrnam/getgrgid over the same file;
// - the rename of that user, which rewrites the four user files, the group
//   files and smb.conf, against a plain fsync-and-rename rewrite of the
//   same bytes.
// The benchmarks run inside the root; their report is printed when the
// root's run ends.
#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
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
                      "\n\tguest ok = no\n\twriteable = yes\n";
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
  std::vector<const groupfixture::Group *> groups = LocalGroups();
  for (auto _ : state) {
    for (const groupfixture::Group *group : groups) {
      VELTGROUP *found = nullptr;
      if (VELTGroupGet(group->name.c_str(), &found) != 0) state.SkipWithError("get failed");
      VELTGroupFree(found);
    }
  }
}
BENCHMARK(GroupGetCall)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor of the group rebuild: each line of the two group files under
// its name, and the gid index, in plain files.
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

// The floor of the share rebuild: each section's text under its name.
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
  std::vector<const groupfixture::Group *> groups = LocalGroups();
  for (auto _ : state) {
    for (const groupfixture::Group *group : groups) {
      if (getgrnam(group->name.c_str()) == nullptr || getgrgid(static_cast<gid_t>(group->gid)) == nullptr)
        state.SkipWithError("glibc get failed");
    }
  }
}
BENCHMARK(GlibcGetgrnamAndGetgrgid)->Unit(benchmark::kMillisecond)->Iterations(1);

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

// Its floor: the same files rewritten with the same bytes, each through a
// temporary file that is flushed and fsynced before it is renamed over.
void PlainRewriteOfTheSameBytes(benchmark::State &state) {
  const char *paths[] = {"/etc/passwd", "/etc/shadow",     "/etc/veltuser.conf",    "/usr/velt/etc/private/smbpasswd",
                         "/etc/group",  "/etc/group_desc", "/usr/velt/etc/smb.conf"};
  std::vector<std::string> texts;
  for (const char *path : paths) {
    FILE *in = fopen(path, "r");
    std::string text;
    char buffer[65536];
    for (size_t n; in != nullptr && (n = fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
    if (in != nullptr) fclose(in);
    texts.push_back(text);
  }
  for (auto _ : state) {
    for (size_t i = 0; i < texts.size(); ++i) {
      std::string temporary = std::string(paths[i]) + ".plain";
      FILE *out = fopen(temporary.c_str(), "w");
      if (out == nullptr || fwrite(texts[i].data(), 1, texts[i].size(), out) != texts[i].size() || fflush(out) != 0 ||
          fsync(fileno(out)) != 0 || fclose(out) != 0 || rename(temporary.c_str(), paths[i]) != 0)
        state.SkipWithError("rewrite failed");
    }
  }
}
BENCHMARK(PlainRewriteOfTheSameBytes)->Unit(benchmark::kMillisecond)->Iterations(2);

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
