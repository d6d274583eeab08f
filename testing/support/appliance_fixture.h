// Builders of the appliance files the updater reads, for tests and the demo:
// the running system's identity and settings, and a patch folder in the work
// volume holding the updater itself; and a run of the updater with what it
// reported.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "approot/appliance_root.h"
#include "vlib/str.h"

namespace updater_fixture {

inline constexpr const char *kPatchFolder = "/volume1/upd@te";
inline constexpr const char *kUpdaterInRoot = "/volume1/upd@te/updater";
inline constexpr const char *kWorkFolder = "/volume1/upd@te/b@ckup";
inline constexpr const char *kProgress = "/tmp/update.progress";
inline constexpr const char *kUpdateLog = "/var/log/veltupdate.log";

struct Appliance {
  std::string model = "veltrion_powerpc_808q+_1hd";  // "unique"
  std::string buildNumber = "700";
  std::string patchBuildNumber = "900";
  bool supportRaid = false;
  bool ramdisk = false;  // no "/initrd"
  // What "/sbin/sfdisk -l -uS -N<n> /dev/hda" prints for partitions 1 and 3
  // (the old one-line listing); empty: nothing. Partition 1 holds 2.4 GB.
  std::string hda1Listing = "/dev/hda1 63 4980797 4980735 83 Linux\n";
  std::string hda3Listing = "/dev/hda3 4980798 9960000 4979203 fd Linux raid\n";
};

// "/sbin/sfdisk" of the appliance's system disk: records its command line
// and prints the listing of the partition -N names.
inline void InstallSfdisk(approot::ApplianceRoot &root, const std::string &hda1Listing,
                          const std::string &hda3Listing) {
  root.remove("/sbin/sfdisk");
  root.writeFile(
      "/sbin/sfdisk",
      std::string("#!/bin/sh\n{ printf '%s' \"$0\"; for a in \"$@\"; do printf ' %s' \"$a\"; done; echo; } >> ") +
          approot::kCommandLog + "\ncase \"$3\" in\n-N1) printf '%s' " + ShellQuoted(hda1Listing) +
          " ;;\n-N3) printf '%s' " + ShellQuoted(hda3Listing) + " ;;\nesac\n",
      0755);
}

// The running system's files ("/etc.defaults", "/etc") and the patch
// folder's "VERSION", as a to-be-updated appliance has them.
inline void WriteAppliance(approot::ApplianceRoot &root, const Appliance &appliance = {}) {
  root.writeFile("/etc.defaults/veltinfo.conf", "unique=\"" + appliance.model + "\"\nsupportraid=\"" +
                                                    (appliance.supportRaid ? "yes" : "no") + "\"\n");
  root.writeFile("/etc/veltinfo.conf", "unique=\"" + appliance.model + "\"\n");
  root.writeFile("/etc.defaults/VERSION", "majorversion=\"2\"\nminorversion=\"3\"\nbuildphase=\"GM\"\nbuildnumber=\"" +
                                              appliance.buildNumber + "\"\n");
  root.writeFile(std::string(kPatchFolder) + "/VERSION",
                 "unique=\"" + appliance.model + "\"\nmajorversion=\"2\"\nminorversion=\"3\"\nbuildphase=\"GM\"\n" +
                     "buildnumber=\"" + appliance.patchBuildNumber + "\"\nextractsize=\"1024\"\n");
  root.installStandIn("/bin/get_key_value", 0, appliance.supportRaid ? "yes\n" : "no\n");
  InstallSfdisk(root, appliance.hda1Listing, appliance.hda3Listing);
  if (appliance.ramdisk) root.remove("/initrd");
}

// Makes the configuration migration fail, as an update whose rollback is
// wanted needs: the old "manutil.conf" it always removes is a folder with
// content, which cannot be unlinked.
inline void MakeConfigMigrationFail(approot::ApplianceRoot &root) {
  root.writeFile("/usr/velt/etc/manutil.conf/kept", "kept\n");
}

// Copies the updater program into the patch folder.
inline void InstallUpdater(approot::ApplianceRoot &root, const std::filesystem::path &program) {
  root.installProgram(program, kUpdaterInRoot);
}

// The user-mode emulator that runs the arm build on this machine.
inline constexpr const char *kQemuArm = "/usr/bin/qemu-arm-static";

// Copies the arm build of the updater into the patch folder and the emulator
// into the root; the command that runs that updater, without arguments.
inline std::vector<std::string> InstallArmUpdater(approot::ApplianceRoot &root, const std::filesystem::path &program) {
  InstallUpdater(root, program);
  root.installProgram(kQemuArm, kQemuArm);
  return {kQemuArm, kUpdaterInRoot};
}

// A run of a program in the root, and what it left to read afterwards.
struct UpdaterRun {
  approot::RunResult result;
  std::vector<std::string> syslog;
  std::string progress;   // "" when there is none
  std::string updateLog;  // "" when there is none
};

inline UpdaterRun RunUpdater(approot::ApplianceRoot &root, const std::vector<std::string> &argv,
                             const approot::RunOptions &options = {}) {
  UpdaterRun run;
  run.result = root.run(argv, options);
  run.syslog = root.syslogMessages();
  run.progress = root.readFileIfExists(kProgress).value_or("");
  run.updateLog = root.readFileIfExists(kUpdateLog).value_or("");
  return run;
}

}  // namespace updater_fixture
