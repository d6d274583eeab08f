// An old appliance for whole-program runs of the updater: a settings tree of
// updater/tests/fixtures copied into the root with its modes and owners,
// the appliance programs the update starts as recording stand-ins, a bond
// on the simulated network, and a boot flash with a new kernel in the patch
// folder. Also the tree of settings files a run left, to compare with an
// expected tree.
#pragma once

#include <net/if.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "appliance_fixture.h"
#include "approot/appliance_root.h"
#include "flash_fixture.h"
#include "net_sim.h"
#include "read_whole_file.h"

namespace old_appliance {

namespace fs = std::filesystem;

inline const fs::path kFixtures = UPDATER_FIXTURES;

// The appliance's programs the update starts, each recording its command
// line: the database (start script, dump, statements through su), the
// media indexer, the network script a bond change restarts, the event log.
inline const std::vector<std::string> kStandIns = {
    "/bin/su",         "/usr/velt/pgsql/bin/pg_dump", "/usr/velt/bin/veltindex", "/usr/velt/etc/rc.d/S20pgsql.sh",
    "/etc/rc.network", "/usr/velt/bin/veltlogset1"};

// Folders of the root holding the appliance's settings and data (the patch
// folder excepted): what a fixture tree describes.
inline const std::vector<std::string> kSettingsFolders = {
    "/etc", "/etc.defaults", "/usr/velt/etc", "/var/services", "/var/packages", "/writeable", "/volume1", "/sys"};

// One file, folder or symbolic link of a tree.
struct Entry {
  char kind = 'f';  // 'f' file, 'd' folder, 'l' link
  mode_t mode = 0644;
  uid_t uid = 0;
  gid_t gid = 0;
  std::string content;  // a file's bytes, a link's target
  bool operator==(const Entry &) const = default;
};

// Paths in the root ("/etc/passwd") to entries.
using Tree = std::map<std::string, Entry>;

inline std::string Describe(const Entry &entry) {
  std::ostringstream text;
  text << entry.kind << " " << std::oct << entry.mode << std::dec << " " << entry.uid << ":" << entry.gid;
  if (entry.kind != 'd') text << " [" << entry.content << "]";
  return text.str();
}

// The entry at a host path; false when there is none.
inline bool ReadEntry(const fs::path &path, Entry &entry) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return false;
  entry.mode = status.st_mode & 07777;
  entry.uid = status.st_uid;
  entry.gid = status.st_gid;
  if (S_ISLNK(status.st_mode)) {
    entry.kind = 'l';
    entry.mode = 0777;
    entry.content = fs::read_symlink(path).string();
  } else if (S_ISDIR(status.st_mode)) {
    entry.kind = 'd';
  } else {
    entry.content = ReadWholeFileOrEmpty(path);
  }
  return true;
}

// The entries below folder (a host path), keyed by prefix and their path
// under it.
inline Tree ReadTree(const fs::path &folder, const std::string &prefix = "") {
  Tree tree;
  if (!fs::exists(fs::symlink_status(folder))) return tree;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    Entry entry;
    if (ReadEntry(it->path(), entry)) tree[prefix + "/" + it->path().lexically_relative(folder).string()] = entry;
  }
  return tree;
}

// A fixture tree (updater/tests/fixtures/<name>) with the modes and owners
// of its "<name>.modes" list; entries not listed are 0644 (files) or 0755
// (folders) of root. A listed path ending in "/" is a folder, added when
// missing: git keeps no empty folders.
inline Tree FixtureTree(const std::string &name) {
  Tree tree = ReadTree(kFixtures / name);
  // Whoever owns the checkout, an entry not listed belongs to root.
  for (auto &[path, entry] : tree) {
    if (entry.kind != 'l') entry.mode = entry.kind == 'd' ? 0755 : 0644;
    entry.uid = 0;
    entry.gid = 0;
  }
  std::ifstream modes(kFixtures / (name + ".modes"));
  for (std::string line; std::getline(modes, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string path, mode;
    Entry listed;
    fields >> path >> mode >> listed.uid >> listed.gid;
    if (path.size() > 1 && path.back() == '/') {
      path.pop_back();
      tree[path].kind = 'd';
    }
    auto found = tree.find(path);
    if (found == tree.end()) throw std::runtime_error(name + ".modes lists a path the tree lacks: " + path);
    found->second.mode = static_cast<mode_t>(std::stoul(mode, nullptr, 8));
    found->second.uid = listed.uid;
    found->second.gid = listed.gid;
  }
  return tree;
}

// Writes tree into the root, entries and their modes and owners.
inline void WriteTree(approot::ApplianceRoot &root, const Tree &tree) {
  for (const auto &[path, entry] : tree) {
    fs::path host = root.hostPath(path);
    if (entry.kind == 'd') {
      fs::create_directories(host);
    } else if (entry.kind == 'l') {
      fs::create_directories(host.parent_path());
      fs::remove(host);
      fs::create_symlink(entry.content, host);
      continue;
    } else {
      root.writeFile(path, entry.content);
    }
    if (chown(host.c_str(), entry.uid, entry.gid) != 0 || chmod(host.c_str(), entry.mode) != 0)
      throw std::runtime_error("cannot set the owner and mode of " + path);
  }
}

// The settings and data the root holds now, without the patch folder and
// the stand-in programs.
inline Tree SettingsTree(const approot::ApplianceRoot &root) {
  Tree tree;
  for (const std::string &folder : kSettingsFolders) {
    Tree part = ReadTree(root.hostPath(folder), folder);
    tree.insert(part.begin(), part.end());
    // The folder itself and those above it, as a fixture tree has them.
    for (fs::path above = folder; above != "/"; above = above.parent_path()) {
      Entry entry;
      if (ReadEntry(root.hostPath(above.string()), entry)) tree[above.string()] = entry;
    }
  }
  for (auto it = tree.begin(); it != tree.end();) {
    bool harness = it->first.starts_with("/volume1/upd@te") || it->first == "/usr/velt/etc/rc.d/S20pgsql.sh" ||
                   it->first == "/etc/rc.network";
    it = harness ? tree.erase(it) : std::next(it);
  }
  return tree;
}

// The lines that tell two trees apart ("" when they are equal).
inline std::string TreeDifferences(const Tree &expected, const Tree &actual) {
  std::string differences;
  for (const auto &[path, entry] : expected) {
    auto found = actual.find(path);
    if (found == actual.end())
      differences += "missing " + path + "\n";
    else if (!(found->second == entry))
      differences += path + ": expected " + Describe(entry) + "\n  got " + Describe(found->second) + "\n";
  }
  for (const auto &[path, entry] : actual)
    if (!expected.contains(path)) differences += "unexpected " + path + ": " + Describe(entry) + "\n";
  return differences;
}

// The paths whose entries differ between before and after (also those only
// one of them has).
inline std::vector<std::string> ChangedPaths(const Tree &before, const Tree &after) {
  std::vector<std::string> changed;
  for (const auto &[path, entry] : before) {
    auto found = after.find(path);
    if (found == after.end() || !(found->second == entry)) changed.push_back(path);
  }
  for (const auto &[path, entry] : after)
    if (!before.contains(path)) changed.push_back(path);
  return changed;
}

// The running build's version file.
inline void WriteRunningBuild(approot::ApplianceRoot &root, int build) {
  root.writeFile("/etc.defaults/VERSION", "majorversion=\"2\"\nminorversion=\"3\"\nbuildphase=\"GM\"\nbuildnumber=\"" +
                                              std::to_string(build) + "\"\n");
}

// The old-appliance tree (the running build as the tree says, or build when
// given) with the update's surroundings: the patch of build patchBuild and
// its new kernel in the patch folder, the flash, "bond0" as the one
// addressed interface over eth0 and eth1, the stand-ins.
inline flashsim::Chip InstallOldAppliance(approot::ApplianceRoot &root, const std::vector<std::string> &trees,
                                          int patchBuild) {
  updater_fixture::Appliance appliance;
  appliance.patchBuildNumber = std::to_string(patchBuild);
  updater_fixture::WriteAppliance(root, appliance);
  updater_fixture::InstallUpdater(root, UPDATER_PROGRAM);
  for (const std::string &tree : trees) WriteTree(root, FixtureTree(tree));
  for (const std::string &program : kStandIns) root.installStandIn(program);
  root.installStandIn("/usr/velt/pgsql/bin/pg_dump", 0, "-- dump\n");
  constexpr uint32_t kUp = IFF_UP | IFF_RUNNING;
  netsim::WriteState(
      root.hostPath(netsim::kFolder),
      {netsim::Interface("lo", kUp | IFF_LOOPBACK, "127.0.0.1"), netsim::Interface("eth0", kUp | IFF_SLAVE),
       netsim::Interface("eth1", kUp | IFF_SLAVE), netsim::Interface("bond0", kUp | IFF_MASTER, "192.168.1.10")});
  flashsim::Chip chip = flash_fixture::InstallChip(root, flash_fixture::StandardLayout());
  flash_fixture::WriteImage(root, "zImage", flashtest::Pattern(0x5000, 3));
  return chip;
}

// Runs command (the updater and its arguments, or qemu and the arm
// updater). Old builds leave the flash driver's buffer alone and may then be
// updated only soon after a boot: the run has a time namespace of its own in
// which the system has been up a minute.
inline updater_fixture::UpdaterRun RunSoonAfterBoot(approot::ApplianceRoot &root,
                                                    const std::vector<std::string> &command = {
                                                        updater_fixture::kUpdaterInRoot}) {
  constexpr const char *kUnshare = "/usr/bin/unshare";
  root.installProgram(kUnshare, kUnshare);
  std::ifstream uptime("/proc/uptime");
  double upSeconds = 0;
  uptime >> upSeconds;
  std::vector<std::string> argv = {kUnshare, "--time", "--fork", "--boottime",
                                   std::to_string(60 - static_cast<long>(upSeconds))};
  argv.insert(argv.end(), command.begin(), command.end());
  return updater_fixture::RunUpdater(root, argv);
}

}  // namespace old_appliance
