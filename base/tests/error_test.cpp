/*
 * Tests the error state and the error log. VLIBErrSet records code, source, line and a backtrace,
 * which can be printed to stdout, dumped to the console and syslog, and freed. VLIBErrorLogSet
 * appends lines to a file, and VLIBFileTruncate empties one. The internal state from error_state.h
 * is read to check that frames are recorded at the set but turned into text only on the first
 * print.
 */
#include "vlib/error.h"

#include <execinfo.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../error_state.h"
#include "approot/appliance_root.h"
#include "scratch_folder.h"

namespace {

// Sets an error depth calls below the caller, so that the backtrace of the
// set is that many frames deeper than the caller's.
[[gnu::noinline]] void SetAtDepth(int depth) {
  if (depth > 0)
    SetAtDepth(depth - 1);
  else
    VLIBErrSet(VLIB_ERR_PARSE, "deep", 1);
  asm volatile("" ::: "memory");  // no tail call: each level keeps its frame
}

std::string Printed() {
  testing::internal::CaptureStdout();
  VLIBErrBacktracePrint();
  return testing::internal::GetCapturedStdout();
}

// The text lines of the recorded frames, one line each, as made at once.
std::string LinesOfRecordedFrames() {
  const VLIBERRSTATE &state = VLIBIErrState();
  // backtrace_symbols returns one malloc'd block, so one free releases all lines.
  char **symbols = backtrace_symbols(state.frames, state.frameCount);
  std::string lines;
  for (int i = 0; symbols != nullptr && i < state.frameCount; ++i) lines += std::string(symbols[i]) + "\n";
  std::free(symbols);
  return lines;
}

size_t LineCount(const std::string &text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(ErrorState, SetRecordsCodeFileLineAndBacktrace) {
  VLIBErrSet(VLIB_ERR_NOT_FOUND, "file_get_key_value", 42);
  EXPECT_EQ(VLIBErrGet(), 0x2000);
  EXPECT_STREQ(VLIBErrGetFile(), "file_get_key_value");
  EXPECT_EQ(VLIBErrGetLine(), 42);
}

TEST(ErrorState, SetCodeClearsFileAndLine) {
  VLIBErrSet(VLIB_ERR_OPEN, "somewhere", 7);
  VLIBErrSetCode(VLIB_ERR_READ);
  EXPECT_EQ(VLIBErrGet(), 0x0A00);
  EXPECT_EQ(VLIBErrGetFile(), nullptr);
  // A code set without a place leaves no file or line from an earlier set.
  EXPECT_EQ(VLIBErrGetLine(), 0);
}

TEST(ErrorState, SecondFailureReplacesFirstAndFreeIsSafeBeforeNextSet) {
  VLIBErrSet(VLIB_ERR_OPEN, "first", 1);
  VLIBErrSet(VLIB_ERR_WRITE, "second", 2);
  EXPECT_EQ(VLIBErrGet(), 0x0B00);
  EXPECT_STREQ(VLIBErrGetFile(), "second");
  VLIBErrBacktraceFree();
  // A second free with nothing recorded is allowed.
  VLIBErrBacktraceFree();
  VLIBErrSet(VLIB_ERR_STAT, "third", 3);  // must not free the released array again
  EXPECT_EQ(VLIBErrGet(), 0x2700);
}

TEST(ErrorState, BacktracePrintWritesOneLinePerFrame) {
  VLIBErrSet(VLIB_ERR_PARSE, "here", 9);
  testing::internal::CaptureStdout();
  VLIBErrBacktracePrint();
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(printed.empty());
  VLIBErrBacktraceFree();
  testing::internal::CaptureStdout();
  VLIBErrBacktracePrint();
  // After a free there are no frames, so nothing is printed.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(ErrorState, ASetRecordsFramesAndTheirTextIsMadeOnlyWhenPrinted) {
  VLIBErrBacktraceFree();
  SetAtDepth(3);
  // The recursion alone adds three frames.
  EXPECT_GT(VLIBIErrState().frameCount, 3);
  EXPECT_EQ(VLIBIErrState().symbols, nullptr);
  std::string printed = Printed();
  EXPECT_EQ(printed, LinesOfRecordedFrames());
  // The print builds the text lines and keeps them, so the second print repeats the first.
  EXPECT_NE(VLIBIErrState().symbols, nullptr);
  EXPECT_EQ(Printed(), printed);
}

TEST(ErrorState, PrintShowsTheFramesOfTheLastSetNotOfThePrint) {
  SetAtDepth(2);
  std::string shallow = Printed();
  SetAtDepth(7);
  std::string deep = Printed();
  // SetAtDepth(7) runs five more levels than SetAtDepth(2), so five more frames and lines.
  EXPECT_EQ(LineCount(deep), LineCount(shallow) + 5) << shallow << "--\n" << deep;
  EXPECT_EQ(deep, LinesOfRecordedFrames());
}

// The dump goes to "/dev/console" and to syslog at LOG_ERR (user facility:
// priority 11), whether or not the console opens, and after a free nowhere.
TEST(ErrorState, DumpWritesThePrintedLinesToTheConsoleAndToSyslog) {
  enum class Console { File, Unopenable };
  struct Case {
    const char *name;
    Console console;
    bool freed;
  };
  for (const Case &c : {Case{"console", Console::File, false}, Case{"no console", Console::Unopenable, false},
                        Case{"freed", Console::File, true}}) {
    SCOPED_TRACE(c.name);
    // Each case gets its own appliance root, where /dev/console is either a file or a folder that
    // cannot be opened for writing.
    approot::ApplianceRoot root;
    if (c.console == Console::File)
      root.writeFile("/dev/console", "");
    else
      root.makeFolder("/dev/console");
    approot::RunResult result = root.runBody([&c] {
      SetAtDepth(4);
      if (c.freed) VLIBErrBacktraceFree();
      VLIBErrBacktracePrint();
      // Flushed so the printed lines are in standard output before the dump runs.
      std::fflush(stdout);
      VLIBErrBacktraceDump();
      return 0;
    });
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    std::string printed = result.standardOutput;
    EXPECT_EQ(printed.empty(), c.freed);
    if (c.console == Console::File) {
      // The console file gets exactly the printed lines, or nothing after a free.
      EXPECT_EQ(root.readFile("/dev/console"), printed);
    }
    std::string logged;
    for (const std::string &datagram : root.syslogDatagrams()) EXPECT_EQ(datagram.rfind("<11>", 0), 0u) << datagram;
    for (std::string message : root.syslogMessages()) {
      // A message may or may not end with a newline, so each is rejoined with exactly one to
      // compare with the printed text.
      if (!message.empty() && message.back() == '\n') message.pop_back();
      logged += message + "\n";
    }
    EXPECT_EQ(logged, printed);
  }
}

TEST(ErrorLog, AppendsMessagesUnchangedWithNewline) {
  ScratchFolder folder;
  std::string log = folder.path("update.log");
  // The message is written as is: format directives are not expanded.
  ASSERT_EQ(VLIBErrorLogSet(log.c_str(), "first %s %d line"), 0);
  // An empty message still adds its newline, giving the empty second line.
  ASSERT_EQ(VLIBErrorLogSet(log.c_str(), ""), 0);
  ASSERT_EQ(VLIBErrorLogSet(log.c_str(), "third"), 0);
  EXPECT_EQ(folder.read("update.log"), "first %s %d line\n\nthird\n");
}

TEST(ErrorLog, RefusesNullArgumentsAndUnopenableFiles) {
  ScratchFolder folder;
  struct Case {
    const char *path;
    const char *message;
    VLIBERRCODE code;
  };
  std::string missingFolder = folder.path("no/such.log");
  // Null arguments and a path in a missing folder each fail with their own code.
  for (const Case &c :
       {Case{nullptr, "x", 0x0D00}, Case{"/tmp/x", nullptr, 0x0D00}, Case{missingFolder.c_str(), "x", 0x0900}}) {
    EXPECT_EQ(VLIBErrorLogSet(c.path, c.message), -1);
    EXPECT_EQ(VLIBErrGet(), c.code);
  }
}

TEST(ErrorLog, ReportsAWriteThatFailsAtTheDevice) {
  // /dev/full opens for writing but fails every write.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(VLIBErrorLogSet("/dev/full", "lost line"), -1);
  EXPECT_EQ(VLIBErrGet(), 0x0B00);
}

TEST(ErrorLog, TruncateEmptiesOrCreatesAndIgnoresBadPaths) {
  ScratchFolder folder;
  std::string log = folder.write("big.log", std::string(20000, 'x'));
  EXPECT_EQ(VLIBFileTruncate(log.c_str()), 0);
  EXPECT_EQ(std::filesystem::file_size(log), 0u);

  std::string missing = folder.path("new.log");
  EXPECT_EQ(VLIBFileTruncate(missing.c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(missing));

  // The code is cleared first so the check below shows the bad paths set no error.
  VLIBErrSetCode(0);
  EXPECT_EQ(VLIBFileTruncate(nullptr), 0);
  // A path in a missing folder is ignored and still returns 0.
  EXPECT_EQ(VLIBFileTruncate(folder.path("no/x").c_str()), 0);
  EXPECT_EQ(VLIBErrGet(), 0);
}

}  // namespace
