#include "vlib/error.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "scratch_folder.h"

namespace {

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
  EXPECT_EQ(VLIBErrGetLine(), 0);
}

TEST(ErrorState, SecondFailureReplacesFirstAndFreeIsSafeBeforeNextSet) {
  VLIBErrSet(VLIB_ERR_OPEN, "first", 1);
  VLIBErrSet(VLIB_ERR_WRITE, "second", 2);
  EXPECT_EQ(VLIBErrGet(), 0x0B00);
  EXPECT_STREQ(VLIBErrGetFile(), "second");
  VLIBErrBacktraceFree();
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
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(ErrorLog, AppendsMessagesUnchangedWithNewline) {
  ScratchFolder folder;
  std::string log = folder.path("update.log");
  ASSERT_EQ(VLIBErrorLogSet(log.c_str(), "first %s %d line"), 0);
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
  for (const Case &c :
       {Case{nullptr, "x", 0x0D00}, Case{"/tmp/x", nullptr, 0x0D00}, Case{missingFolder.c_str(), "x", 0x0900}}) {
    EXPECT_EQ(VLIBErrorLogSet(c.path, c.message), -1);
    EXPECT_EQ(VLIBErrGet(), c.code);
  }
}

TEST(ErrorLog, ReportsAWriteThatFailsAtTheDevice) {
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

  VLIBErrSetCode(0);
  EXPECT_EQ(VLIBFileTruncate(nullptr), 0);
  EXPECT_EQ(VLIBFileTruncate(folder.path("no/x").c_str()), 0);
  EXPECT_EQ(VLIBErrGet(), 0);
}

}  // namespace
