// The demo program itself ("make demo"): its default output stays short
// enough to read at a glance yet keeps every progress entry and the
// message to the user; -v adds every changed line and the update log.
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing::Contains;
using testing::IsEmpty;
using testing::Not;

struct DemoRun {
  int exitStatus = -1;
  std::vector<std::string> lines;  // standard output
};

DemoRun RunDemo(const std::vector<std::string> &arguments) {
  std::vector<std::string> argv = {UPDATER_DEMO};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char *> pointers;
  for (std::string &argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, got);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  DemoRun run;
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) run.lines.push_back(line);
  return run;
}

// Lines that must stand in both outputs: the progress of every run (the
// short ones whole), the message the user is shown and the outcome.
const std::vector<std::string> kAlwaysShown = {
    "   progress: [A:0:]",
    "   progress: [A:0:] [A:10:] [A:-12:]",
    "   progress: [A:0:] [A:10:] [A:-23:]",
    "   message to the user: extramsg=\"Please reboot the system and upgrade immediately.\"",
    "   exit status 23 (error_memory)",
    "== What the update changed in the settings and the volume (V=1 lists every line)",
    "   removed: /usr/velt/etc/manutil.conf, php.ini, /var/services/NetBackup/daily/configbackup.dss",
    "System archive moved to the volume: yes (/volume1/VeltUpgrade.tar.gz)",
    "Normal shutdown marked: yes",
};

// Lines of the full listing, shown only with -v.
const std::vector<std::string> kListed = {
    "   /etc/group:",
    "      + dovecot:x:143:dovecot",
    "   /usr/velt/etc/manutil.conf: removed",
};

TEST(UpdaterDemo, DefaultOutputIsShortAndKeepsWhatTheUserSees) {
  const DemoRun run = RunDemo({});
  ASSERT_EQ(run.exitStatus, 0);
  // With the nine build banners of "make demo", about sixty lines.
  EXPECT_LE(run.lines.size(), 51u);
  for (const std::string &line : kAlwaysShown) EXPECT_THAT(run.lines, Contains(line));
  for (const std::string &line : kListed) EXPECT_THAT(run.lines, Not(Contains(line)));
  // Wrapped to fit a terminal; the updater's own syslog lines stay whole.
  std::vector<std::string> tooWide;
  for (const std::string &line : run.lines)
    if (line.size() > 110 && line.rfind("   syslog: ", 0) != 0) tooWide.push_back(line);
  EXPECT_THAT(tooWide, IsEmpty());
}

TEST(UpdaterDemo, VerboseAlsoListsEveryChangedLineAndTheLog) {
  const DemoRun run = RunDemo({"-v"});
  ASSERT_EQ(run.exitStatus, 0);
  for (const std::string &line : kAlwaysShown) EXPECT_THAT(run.lines, Contains(line));
  for (const std::string &line : kListed) EXPECT_THAT(run.lines, Contains(line));
  const auto logLines = std::count_if(run.lines.begin(), run.lines.end(), [](const std::string &line) {
    return line.find("\tCongratulation!! The update has been completed!!") != std::string::npos;
  });
  EXPECT_EQ(logLines, 2);
}

TEST(UpdaterDemo, RefusesAnUnknownArgument) {
  const std::vector<std::string> refused[] = {{"-x"}, {"-v", "-v"}};
  for (const std::vector<std::string> &arguments : refused) {
    SCOPED_TRACE(arguments.front());
    const DemoRun run = RunDemo(arguments);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_TRUE(run.lines.empty());
  }
}

}  // namespace
