// The arm build's Unicode functions, run under qemu-arm-static, read ICU's
// data package at run time: with the trimmed package they answer exactly
// as the host build (which has ICU's data built in) does; without it the
// functions that need data fail with their error code and nothing crashes.
// ARM_UNICODE_PROBE names the arm probe, ARM_ICU_DATA the folder holding
// the package the arm build made.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_folder.h"

extern char **environ;

namespace {

constexpr const char *kQemu = "/usr/bin/qemu-arm-static";
constexpr const char *kPackage = "icudt72l.dat";

struct ProgramRun {
  int status = -1;
  std::string output;
};

// Runs argv with the environment environment, collecting its standard output.
ProgramRun RunProgram(const std::vector<std::string> &argv, const std::vector<std::string> &environment) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::vector<char *> arguments;
  for (const std::string &argument : argv) arguments.push_back(const_cast<char *>(argument.c_str()));
  arguments.push_back(nullptr);
  std::vector<char *> variables;
  for (const std::string &variable : environment) variables.push_back(const_cast<char *>(variable.c_str()));
  variables.push_back(nullptr);
  pid_t child = -1;
  int spawned = posix_spawn(&child, argv[0].c_str(), &actions, nullptr, arguments.data(), variables.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  ProgramRun run;
  char chunk[4096];
  for (ssize_t got; (got = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) run.output.append(chunk, got);
  close(pipeEnds[0]);
  if (spawned == 0) waitpid(child, &run.status, 0);
  return run;
}

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

class ArmUnicode : public testing::Test {
 protected:
  void SetUp() override {
    const char *probe = std::getenv("ARM_UNICODE_PROBE");
    const char *data = std::getenv("ARM_ICU_DATA");
    if (probe == nullptr || *probe == '\0' || data == nullptr || *data == '\0') {
      GTEST_SKIP() << "ARM_UNICODE_PROBE or ARM_ICU_DATA is not set";
    }
    armProbe_ = probe;
    package_ = std::filesystem::path(data) / kPackage;
    ASSERT_TRUE(std::filesystem::exists(package_)) << package_;
    ProgramRun host = RunProgram({HOST_UNICODE_PROBE}, {});
    ASSERT_TRUE(WIFEXITED(host.status) && WEXITSTATUS(host.status) == 0);
    hostAnswers_ = host.output;
  }
  ProgramRun RunArm(const std::string &probe, const std::vector<std::string> &environment) {
    return RunProgram({kQemu, probe}, environment);
  }

  std::string armProbe_;
  std::filesystem::path package_;
  std::string hostAnswers_;
};

TEST_F(ArmUnicode, AnswersAsTheHostWithThePackageNamedByIcuData) {
  ProgramRun arm = RunArm(armProbe_, {"ICU_DATA=" + package_.parent_path().string()});
  ASSERT_TRUE(WIFEXITED(arm.status) && WEXITSTATUS(arm.status) == 0) << arm.status;
  EXPECT_EQ(arm.output, hostAnswers_);
}

TEST_F(ArmUnicode, AnswersAsTheHostWithThePackageBesideTheProgram) {
  ScratchFolder folder;
  std::string probe = folder.path("unicode_probe");
  std::filesystem::copy_file(armProbe_, probe);
  std::filesystem::copy_file(package_, folder.path(kPackage));
  ProgramRun arm = RunArm(probe, {});
  ASSERT_TRUE(WIFEXITED(arm.status) && WEXITSTATUS(arm.status) == 0) << arm.status;
  EXPECT_EQ(arm.output, hostAnswers_);
}

TEST_F(ArmUnicode, FailsCleanlyWithoutThePackage) {
  ScratchFolder empty;
  ProgramRun arm = RunArm(armProbe_, {"ICU_DATA=" + empty.path("")});
  ASSERT_TRUE(WIFEXITED(arm.status) && WEXITSTATUS(arm.status) == 0) << "status " << arm.status;
  std::vector<std::string> host = Lines(hostAnswers_);
  std::vector<std::string> lines = Lines(arm.output);
  ASSERT_EQ(lines.size(), host.size());
  int failures = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string &line = lines[i];
    SCOPED_TRACE(line);
    // Upper-casing, counting and the UTF-8 and UTF-16 converters need no
    // data; collation and the code-page converters cannot be opened.
    bool needsData =
        line.starts_with("compare ") ||
        (line.starts_with("converter ") && !line.starts_with("converter 0 ") && !line.starts_with("converter 1 "));
    if (!needsData) {
      EXPECT_EQ(line, host[i]);
    } else if (line != host[i]) {
      EXPECT_TRUE(line.ends_with(line.starts_with("compare ") ? ": -2 code 0x0900" : ": -1 code 0x0900"));
      ++failures;
    }
  }
  EXPECT_GT(failures, 300);
}

}  // namespace
