// The user store against its floors, in an appliance root holding a
// 10,000-user "/etc/passwd" (and the shadow, settings and Samba files that
// go with it): a full rebuild, and every user looked up by name and by uid.
// Floors: the same records bulk-loaded into plain Berkeley DB files and read
// back with plain gets, and glibc's getpwnam/getpwuid over the same
// "/etc/passwd". The benchmarks run inside the root; their report is printed
// when the root's run ends.
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "approot/appliance_root.h"
#include "approot/run_benchmarks.h"
#include "store_body.h"
#include "user_fixture.h"
#include "user_store_internal.h"
#include "velt/bdb.h"
#include "velt/user.h"
#include "text_lines.h"

namespace {

constexpr int kUsers = 10000;
const userfixture::Files &Fixture() {
  static const userfixture::Files files = userfixture::Generate(kUsers, 0, false);
  return files;
}

void StoreRebuild(benchmark::State &state) {
  for (auto _ : state)
    if (VELTUserDBRebuild() != 0) state.SkipWithError("rebuild failed");
}
BENCHMARK(StoreRebuild)->Unit(benchmark::kMillisecond)->Iterations(5);

// The appliance's own users (the system accounts have no settings record).
std::vector<const userfixture::Account *> ApplianceUsers() {
  std::vector<const userfixture::Account *> users;
  for (const userfixture::Account &account : Fixture().accounts)
    if (account.uid >= VELT_USER_UID_FIRST) users.push_back(&account);
  return users;
}

// By name on an open store, as the SDK's own walks do.
void StoreGetByName(benchmark::State &state) {
  VELTUSERDB *store = VELTUserDBOpen();
  VELTUSER *user = nullptr;
  std::vector<const userfixture::Account *> users = ApplianceUsers();
  for (auto _ : state) {
    for (const userfixture::Account *account : users) {
      char key[VELT_USER_KEY_MAX];
      if (UserKeyFromName(account->name.c_str(), key) < 0 || VELTUserDBGet(store, key, &user) != 0)
        state.SkipWithError("get by name failed");
    }
  }
  VELTUserFree(user);
  VELTUserDBClose(store);
}
BENCHMARK(StoreGetByName)->Unit(benchmark::kMillisecond)->Iterations(3);

// By uid through the public call, which takes the account lock and opens
// and checks the store each time.
void StoreGetByUidCall(benchmark::State &state) {
  VELTUSER *user = nullptr;
  std::vector<const userfixture::Account *> users = ApplianceUsers();
  for (auto _ : state) {
    for (const userfixture::Account *account : users)
      if (VELTUserGetByUid(account->uid, &user) != 0) state.SkipWithError("get by uid failed");
  }
  VELTUserFree(user);
}
BENCHMARK(StoreGetByUidCall)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: each text file's lines under their first field, and the uid
// index, in plain files of the same page size.
struct PlainFile {
  const char *path;
  std::string text;
  char separator;
};
std::vector<PlainFile> PlainFiles() {
  const userfixture::Files &files = Fixture();
  return {{"/tmp/plain.name", files.passwd, ':'},
          {"/tmp/plain.misc", files.settings, ':'},
          {"/tmp/plain.shadow", files.shadow, ':'},
          {"/tmp/plain.smb", files.smbpasswd, ':'}};
}

void PlainBulkLoad(benchmark::State &state) {
  std::vector<PlainFile> files = PlainFiles();
  for (auto _ : state) {
    for (const PlainFile &file : files) {
      VELTBDB *db = VELTBDbOpen(file.path, O_RDWR | O_CREAT | O_TRUNC, 0);
      for (const std::string &line : Lines(file.text)) {
        size_t key = line.find(file.separator);
        if (key == std::string::npos || line[0] == '#') continue;
        VELTBDbSet(db, line.data(), static_cast<int>(key), line.c_str(), static_cast<int>(line.size()) + 1);
      }
      VELTBDbClose(db);
    }
    VELTBDB *ids = VELTBDbOpen("/tmp/plain.uid", O_RDWR | O_CREAT | O_TRUNC, 1);
    for (const userfixture::Account &account : Fixture().accounts) {
      char key[12];
      int length = snprintf(key, sizeof key, "%06d", account.uid) + 1;
      VELTBDbSet(ids, key, length, account.name.c_str(), static_cast<int>(account.name.size()) + 1);
    }
    VELTBDbClose(ids);
  }
}
BENCHMARK(PlainBulkLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

void PlainGets(benchmark::State &state) {
  VELTBDB *names = VELTBDbOpen("/tmp/plain.name", O_RDONLY, 0);
  VELTBDB *ids = VELTBDbOpen("/tmp/plain.uid", O_RDONLY, 1);
  if (names == nullptr || ids == nullptr) {
    state.SkipWithError("run PlainBulkLoad first");
    return;
  }
  void *value = nullptr;
  int size = 0;
  std::vector<const userfixture::Account *> users = ApplianceUsers();
  for (auto _ : state) {
    for (const userfixture::Account *pointer : users) {
      const userfixture::Account &account = *pointer;
      VELTBDbGet(names, account.name.data(), static_cast<int>(account.name.size()), &value, &size);
      char key[12];
      int length = snprintf(key, sizeof key, "%06d", account.uid) + 1;
      VELTBDbGet(ids, key, length, &value, &size);
    }
  }
  VELTBDbFree(value);
  VELTBDbClose(names);
  VELTBDbClose(ids);
}
BENCHMARK(PlainGets)->Unit(benchmark::kMillisecond)->Iterations(3);

void GlibcGetpwnamAndGetpwuid(benchmark::State &state) {
  std::vector<const userfixture::Account *> users = ApplianceUsers();
  for (auto _ : state) {
    for (const userfixture::Account *account : users) {
      benchmark::DoNotOptimize(getpwnam(account->name.c_str()));
      benchmark::DoNotOptimize(getpwuid(static_cast<uid_t>(account->uid)));
    }
  }
}
BENCHMARK(GlibcGetpwnamAndGetpwuid)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char **argv) {
  approot::ApplianceRoot root;
  InstallUserFiles(root, Fixture());
  root.writeFile("/etc/nsswitch.conf", "passwd: files\ngroup: files\n");
  approot::RunOptions options;
  options.timeoutSeconds = 3600;
  approot::RunResult result = approot::RunBenchmarks(root, argc, argv, options);
  return result.exited() ? result.exitStatus : 1;
}
