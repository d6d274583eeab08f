// The files of an appliance root as they were at one moment, put back
// before each of many runs that change them (an update migrates the
// configuration, writes its log, its progress and its work folder). The
// chip's simulator folder is not part of it: each test sets its chip up.
#pragma once

#include <cstdlib>
#include <string>

#include "appliance_fixture.h"
#include "approot/appliance_root.h"
#include "vlib/str.h"

namespace updater_fixture {

class RootSnapshot {
 public:
  explicit RootSnapshot(const approot::ApplianceRoot &root)
      : root_(root.hostRoot().string()), saved_(root_ + ".snapshot") {
    Run("/bin/mkdir -p " + ShellQuoted(saved_));
    Sync(root_, saved_);
  }
  ~RootSnapshot() { Run("/bin/rm -rf " + ShellQuoted(saved_)); }
  RootSnapshot(const RootSnapshot &) = delete;
  RootSnapshot &operator=(const RootSnapshot &) = delete;

  // Returns false when the files could not be put back.
  bool Restore() const { return Sync(saved_, root_); }

 private:
  static bool Run(const std::string &command) { return std::system(command.c_str()) == 0; }

  // The folders an update may change: every one but the root's own
  // ("/.approot": the chip, the command log, the syslog socket) and those
  // that only stand for the host's ("/dev", "/proc", the libraries). Files
  // are compared by content (a rewrite may keep size and time stamp); the
  // updater program, which no run changes, is left out for speed. The
  // paths are ours (a temporary folder's), never a test's input.
  static bool Sync(const std::string &from, const std::string &to) {
    std::string command = "/usr/bin/rsync -a --delete --checksum --exclude=" + ShellQuoted(kUpdaterInRoot);
    for (const char *folder : {"etc", "etc.defaults", "usr", "var", "volume1", "tmp", "bin", "sbin"})
      command += " " + ShellQuoted(from + "/" + folder);
    return Run(command + " " + ShellQuoted(to + "/"));
  }

  std::string root_;
  std::string saved_;
};

}  // namespace updater_fixture
