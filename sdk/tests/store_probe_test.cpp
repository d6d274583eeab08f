// The host build and the arm build (under qemu-arm-static) build the same
// user store from the same generated files and read each other's store
// files with byte-identical keys and values. ARM_STORE_PROBE names the arm
// probe and ARM_ICU_DATA the folder of the ICU data package it reads; without
// them the arm build's copies beside this build are used, and the test is
// skipped when there are none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "approot/appliance_root.h"

namespace {

using approot::ApplianceRoot;

// The emulator is installed at the same path inside the root as on the host, so the qemu path that
// Run puts first in argv exists inside the root.
constexpr const char *kQemu = "/usr/bin/qemu-arm-static";
constexpr const char *kProbeInRoot = "/usr/local/bin/store_probe";
// These are the user store files read out of one root after a build and written into another by
// CopyStore. Only these five are carried over, so the cross reads open exactly this set.
const char *const kStoreFiles[] = {"/tmp/.db.user.name.0957", "/tmp/.db.user.misc.0957", "/tmp/.db.user.shadow.0957",
                                   "/tmp/.db.user.smb.0957", "/tmp/.db.user.uid.0957"};

// An environment variable that is unset or set to the empty string falls back to the compiled-in
// path. For example, ARM_STORE_PROBE="" gives ARM_STORE_PROBE_BESIDE.
std::string FromEnvironment(const char *name, const char *beside) {
  const char *named = std::getenv(name);
  return named != nullptr && *named != '\0' ? named : beside;
}

// Gives an empty string unless the chosen path is executable by this process. Each test treats
// empty as a reason to skip, so a missing arm probe skips the test rather than failing it.
std::string ArmProbe() {
  std::string path = FromEnvironment("ARM_STORE_PROBE", ARM_STORE_PROBE_BESIDE);
  return access(path.c_str(), X_OK) == 0 ? path : "";
}

// The arm programs read ICU's data package from beside themselves.
bool InstallArmIcuData(ApplianceRoot &root) {
  // The error_code overload of directory_iterator does not throw on a missing or unreadable
  // folder. It yields no entries, so the function returns false.
  std::filesystem::path folder = FromEnvironment("ARM_ICU_DATA", ARM_ICU_DATA_BESIDE);
  std::error_code error;
  bool any = false;
  for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
    // Only files with the .dat extension are copied, each under its own file name into
    // /usr/local/bin, the folder that holds kProbeInRoot.
    if (entry.path().extension() != ".dat") continue;
    root.installProgram(entry.path(), std::string("/usr/local/bin/") + entry.path().filename().string());
    any = true;
  }
  // True if at least one .dat file was installed; ready() turns a false here into a skip.
  return any;
}

// A root with the probe of one build installed; arm runs under qemu.
class ProbeRoot {
 public:
  // The probe always lands at kProbeInRoot, so Run does not need to know which build it holds. An
  // arm root also gets qemu and the ICU data.
  ProbeRoot(const std::string &probe, bool arm) : arm_(arm) {
    root_.installProgram(probe, kProbeInRoot);
    if (arm) {
      root_.installProgram(kQemu, kQemu);
      icuData_ = InstallArmIcuData(root_);
    }
  }
  // A host root is always ready; an arm root is ready only if InstallArmIcuData found a .dat file.
  bool ready() const { return !arm_ || icuData_; }
  // For arm, a call with {"print"} runs {qemu path, kProbeInRoot, "print"}; for the host it runs
  // {kProbeInRoot, "print"}.
  approot::RunResult Run(const std::vector<std::string> &arguments) {
    std::vector<std::string> argv;
    if (arm_) argv.push_back(kQemu);
    argv.push_back(kProbeInRoot);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return root_.run(argv);
  }
  ApplianceRoot &root() { return root_; }

 private:
  ApplianceRoot root_;
  bool arm_;
  bool icuData_ = false;
};

// Runs generate with 60 and 4, then build, then print, in one root, each step reading what the one
// before left. EXPECT keeps going after a failed step, so print's output is still returned for the
// caller's comparison.
std::string BuildAndPrint(ProbeRoot &probe) {
  auto generated = probe.Run({"generate", "60", "4"});
  EXPECT_EQ(generated.exitStatus, 0) << generated.standardError;
  auto built = probe.Run({"build"});
  EXPECT_EQ(built.exitStatus, 0) << built.standardError;
  auto printed = probe.Run({"print"});
  EXPECT_EQ(printed.exitStatus, 0) << printed.standardError;
  return printed.standardOutput;
}

// Files whose path contains "shadow" or "smb" get mode 0600 and the rest 0644. For example,
// /tmp/.db.user.smb.0957 gets 0600 and /tmp/.db.user.uid.0957 gets 0644.
void CopyStore(ProbeRoot &from, ProbeRoot &to) {
  for (const char *file : kStoreFiles) {
    std::string bytes = from.root().readFile(file);
    to.root().writeFile(
        file, bytes,
        std::string(file).find("shadow") != std::string::npos || std::string(file).find("smb") != std::string::npos
            ? 0600
            : 0644);
  }
}

TEST(StoreProbe, HostAndArmReadEachOthersStores) {
  std::string arm = ArmProbe();
  // The missing probe is checked before any root is built, so nothing is installed when the test
  // skips.
  if (arm.empty()) GTEST_SKIP() << "no arm store probe";
  ProbeRoot host(HOST_STORE_PROBE, false), onArm(arm, true);
  if (!onArm.ready()) GTEST_SKIP() << "no ICU data package of the arm build";
  std::string hostRecords = BuildAndPrint(host);
  std::string armRecords = BuildAndPrint(onArm);
  // The 1000-byte floor stops two empty or failed prints from comparing equal and passing.
  ASSERT_GT(hostRecords.size(), 1000u);
  EXPECT_EQ(armRecords, hostRecords);
  // Each build reads the files the other wrote.
  ProbeRoot hostReader(HOST_STORE_PROBE, false), armReader(arm, true);
  // Fresh roots hold only the other build's store: hostReader gets arm's files and armReader the
  // host's. Both must print hostRecords, which already equals armRecords.
  CopyStore(onArm, hostReader);
  CopyStore(host, armReader);
  EXPECT_EQ(hostReader.Run({"print"}).standardOutput, hostRecords);
  EXPECT_EQ(armReader.Run({"print"}).standardOutput, hostRecords);
}

// The share store the same way, and the Samba configuration each dumps.
TEST(StoreProbe, HostAndArmReadEachOthersShareStores) {
  std::string arm = ArmProbe();
  if (arm.empty()) GTEST_SKIP() << "no arm store probe";
  ProbeRoot host(HOST_STORE_PROBE, false), onArm(arm, true);
  if (!onArm.ready()) GTEST_SKIP() << "no ICU data package of the arm build";
  std::string records[2];
  ProbeRoot *builders[2] = {&host, &onArm};
  // Both builders run the same two steps, and the output of builder i is kept in records[i].
  for (int i = 0; i < 2; ++i) {
    auto built = builders[i]->Run({"share-build", "40"});
    EXPECT_EQ(built.exitStatus, 0) << built.standardError;
    auto printed = builders[i]->Run({"share-print"});
    EXPECT_EQ(printed.exitStatus, 0) << printed.standardError;
    records[i] = printed.standardOutput;
  }
  // The 4000-byte floor keeps an empty share print from matching an empty one.
  ASSERT_GT(records[0].size(), 4000u);
  EXPECT_EQ(records[1], records[0]);
  // The Samba configuration left in each root after the share build must match byte for byte.
  EXPECT_EQ(onArm.root().readFile("/usr/velt/etc/smb.conf"), host.root().readFile("/usr/velt/etc/smb.conf"));
  ProbeRoot hostReader(HOST_STORE_PROBE, false), armReader(arm, true);
  // Only the single share store file is copied, with writeFile's default mode.
  hostReader.root().writeFile("/tmp/.db.veltshare.0957", onArm.root().readFile("/tmp/.db.veltshare.0957"));
  armReader.root().writeFile("/tmp/.db.veltshare.0957", host.root().readFile("/tmp/.db.veltshare.0957"));
  EXPECT_EQ(hostReader.Run({"share-print"}).standardOutput, records[0]);
  EXPECT_EQ(armReader.Run({"share-print"}).standardOutput, records[0]);
}

// The group store the same way, and the group files each dumps.
TEST(StoreProbe, HostAndArmReadEachOthersGroupStores) {
  std::string arm = ArmProbe();
  if (arm.empty()) GTEST_SKIP() << "no arm store probe";
  ProbeRoot host(HOST_STORE_PROBE, false), onArm(arm, true);
  if (!onArm.ready()) GTEST_SKIP() << "no ICU data package of the arm build";
  std::string records[2];
  ProbeRoot *builders[2] = {&host, &onArm};
  for (int i = 0; i < 2; ++i) {
    // Each run fails the test with the step's name and its standard error if it exits nonzero.
    const std::vector<std::vector<std::string>> steps = {{"generate", "60", "4"}, {"group-build", "60", "4", "300"}};
    for (const std::vector<std::string> &step : steps) {
      auto run = builders[i]->Run(step);
      EXPECT_EQ(run.exitStatus, 0) << step[0] << ": " << run.standardError;
    }
    auto printed = builders[i]->Run({"group-print"});
    EXPECT_EQ(printed.exitStatus, 0) << printed.standardError;
    records[i] = printed.standardOutput;
  }
  // The 20000-byte floor keeps two short or empty group prints from passing as equal.
  ASSERT_GT(records[0].size(), 20000u);
  EXPECT_EQ(records[1], records[0]);
  for (const char *file : {"/etc/group", "/etc/group_desc"})
    EXPECT_EQ(onArm.root().readFile(file), host.root().readFile(file)) << file;
  const char *const storeFiles[] = {"/tmp/.db.group.name.0957", "/tmp/.db.group.id.0957", "/tmp/.db.group.desc.0957"};
  ProbeRoot hostReader(HOST_STORE_PROBE, false), armReader(arm, true);
  for (const char *file : storeFiles) {
    hostReader.root().writeFile(file, onArm.root().readFile(file));
    armReader.root().writeFile(file, host.root().readFile(file));
  }
  EXPECT_EQ(hostReader.Run({"group-print"}).standardOutput, records[0]);
  EXPECT_EQ(armReader.Run({"group-print"}).standardOutput, records[0]);
}

}  // namespace
