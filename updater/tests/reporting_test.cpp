// The reporting channels and the command runner, inside a throwaway
// appliance root (they write fixed paths under "/tmp" and "/var/log").
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "approot/appliance_root.h"
#include "shell_command.h"
#include "update_execute.h"
#include "update_log.h"
#include "update_message.h"
#include "update_progress.h"
#include "upgrade_result.h"
#include "vlib/str.h"

namespace {

using approot::ApplianceRoot;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::MatchesRegex;

// The first entry creates the file at mode 0644: the stage letter, the value and six trailing
// spaces, 4+6 = 10 bytes.
TEST(Progress, MissingFileIsCreatedWithTheFirstEntry) {
  ApplianceRoot root;
  auto result = root.runBody([] { return UPDTSetProgress(UPDATE_STAGE_ANALYSIS, 0) == 0 ? 0 : 1; });
  ASSERT_EQ(result.exitStatus, 0);
  EXPECT_EQ(root.readFile(kProgressFile), "A:0:      ");
  struct stat status;
  ASSERT_EQ(stat(root.hostPath(kProgressFile).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

// "P:100:" plus six spaces is 12 bytes. The shorter "C:0:" is padded with eight spaces to fill the
// same 12 bytes, so no part of the old entry shows.
TEST(Progress, ShorterEntryCoversTheLongerOneInPlace) {
  ApplianceRoot root;
  auto result = root.runBody([] {
    UPDTSetProgress(UPDATE_STAGE_FLASHING, 100);
    return UPDTSetProgress(UPDATE_STAGE_CONFIGURATION, 0);
  });
  ASSERT_EQ(result.exitStatus, 0);
  EXPECT_EQ(root.readFile(kProgressFile), "C:0:        ");
}

// A failure is reported as the negated error code, so the expectation shows that
// UPGRADE_ERR_FLASH_WRITE is 20.
TEST(Progress, FinalEntryCarriesTheNegatedCode) {
  ApplianceRoot root;
  auto result = root.runBody([] {
    UPDTSetProgress(UPDATE_STAGE_FLASHING, 75);
    return UPDTSetProgress(UPDATE_STAGE_FLASHING, -UPGRADE_ERR_FLASH_WRITE);
  });
  ASSERT_EQ(result.exitStatus, 0);
  EXPECT_EQ(root.readFile(kProgressFile), "P:-20:      ");
}

// Both files live in world-writable "/tmp": a link planted under their name
// must not lead the updater, which runs as root, to write elsewhere.
TEST(TmpFiles, SymbolicLinksInTheirPlaceAreRefusedAndTheirTargetsKept) {
  ApplianceRoot root;
  root.writeFile("/etc/victim", "untouched\n");
  auto result = root.runBody([] {
    if (symlink("/etc/victim", kProgressFile) != 0 || symlink("/etc/victim", kMessageFile) != 0) return 4;
    // Bit 1 or 2 is set when the progress or message write was not refused; 4 means the links
    // could not be planted.
    return (UPDTSetProgress(UPDATE_STAGE_ANALYSIS, 0) == -1 ? 0 : 1) | (UPDTSetExtraMessage("text") == -1 ? 0 : 2);
  });
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(root.readFile("/etc/victim"), "untouched\n");
  // Exactly one log line is written, and it names a file that is not regular.
  EXPECT_THAT(root.syslogMessages(), ElementsAre(HasSubstr("is not a regular file")));
}

// A file another user left under either name could be read along or kept
// linked elsewhere by that user: it is replaced by a file of root's own.
struct ForeignFileCase {
  const char *name;
  const char *path;
  // The call under test, returning 0 when it succeeded.
  int (*write)();
  const char *expected;
};

void PrintTo(const ForeignFileCase &param, std::ostream *out) { *out << param.name; }

class TmpFileOfAnotherUser : public testing::TestWithParam<ForeignFileCase> {};

// The file belongs to uid 1000 with mode 0666 and has a hard link elsewhere. Afterwards the link
// must still read "theirs" while the path holds a new root-owned 0644 file, so a new inode was
// created rather than the old one being written.
TEST_P(TmpFileOfAnotherUser, IsReplacedNotWrittenInPlace) {
  ApplianceRoot root;
  const ForeignFileCase &param = GetParam();
  root.writeFile(param.path, "theirs\n");
  root.makeFolder("/home/other");
  ASSERT_EQ(chown(root.hostPath(param.path).c_str(), 1000, 1000), 0);
  ASSERT_EQ(chmod(root.hostPath(param.path).c_str(), 0666), 0);
  // The other user keeps a second name for the file to read it through.
  ASSERT_EQ(link(root.hostPath(param.path).c_str(), root.hostPath("/home/other/kept").c_str()), 0);

  auto result = root.runBody([&param] { return param.write(); });

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(root.readFile("/home/other/kept"), "theirs\n");
  EXPECT_EQ(root.readFile(param.path), param.expected);
  struct stat status;
  // lstat is used so that a link left at the path would be reported as the link itself.
  ASSERT_EQ(lstat(root.hostPath(param.path).c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 0u);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

// UPDTSetExtraMessage returns 1 on success, so its wrapper maps 1 to 0.
INSTANTIATE_TEST_SUITE_P(
    Files, TmpFileOfAnotherUser,
    testing::Values(ForeignFileCase{"Progress", kProgressFile,
                                    [] { return UPDTSetProgress(UPDATE_STAGE_FLASHING, 60); }, "P:60:      "},
                    ForeignFileCase{"Message", kMessageFile, [] { return UPDTSetExtraMessage("text") == 1 ? 0 : 1; },
                                    "extramsg=\"text\"\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// flock locks taken through separate open file descriptions conflict even within one process. With
// retries or without, the write must give up with -2 and leave the old content.
TEST(LockedFile, BusyLockDropsTheEntryWithOrWithoutRetries) {
  ApplianceRoot root;
  root.writeFile("/tmp/locked", "old entry ");
  auto result = root.runBody([] {
    int reader = open("/tmp/locked", O_RDONLY);
    if (reader < 0 || flock(reader, LOCK_EX) != 0) return 10;
    int noWait = UPDTWriteLockedFile("/tmp/locked", "new", 0);
    int withRetries = UPDTWriteLockedFile("/tmp/locked", "new", 1);
    return (noWait == -2 ? 0 : 1) | (withRetries == -2 ? 0 : 2);
  });
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(root.readFile("/tmp/locked"), "old entry ");
}

// A folder cannot be opened as the locked file, so the call returns -1.
TEST(LockedFile, NonRegularFileCannotBeOpened) {
  ApplianceRoot root;
  root.makeFolder("/tmp/folder");
  auto result = root.runBody([] { return UPDTWriteLockedFile("/tmp/folder", "x", 1) == -1 ? 0 : 1; });
  EXPECT_EQ(result.exitStatus, 0);
}

// Each message replaces the file's whole contents as a single quoted extramsg line.
TEST(Message, WrittenAsQuotedKeyAndReplacedByTheNextOne) {
  ApplianceRoot root;
  auto result = root.runBody([] {
    UPDTSetExtraMessage("first");
    return UPDTSetExtraMessage("Please reboot the system and upgrade immediately.") == 1 ? 0 : 1;
  });
  ASSERT_EQ(result.exitStatus, 0);
  EXPECT_EQ(root.readFile(kMessageFile), "extramsg=\"Please reboot the system and upgrade immediately.\"\n");
}

// A line is a year/month/day hour:minute:second stamp, a tab, the text and a newline. The
// whole-file match shows that the null text added nothing.
TEST(UpdateLog, LinesAreStampedAndANullTextIsDropped) {
  ApplianceRoot root;
  auto result = root.runBody([] {
    UPDTLogAppend("Start of the update...");
    UPDTLogAppend(nullptr);
    return 0;
  });
  ASSERT_EQ(result.exitStatus, 0);
  EXPECT_THAT(root.readFile(kUpdateLogFile),
              MatchesRegex("[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\tStart of the update\\.\\.\\.\n"));
}

struct TruncateCase {
  const char *name;
  int bytes;  // -1: no log
  bool expectEmptied;
};

void PrintTo(const TruncateCase &param, std::ostream *out) { *out << param.name; }

class UpdateLogTruncate : public testing::TestWithParam<TruncateCase> {};

TEST_P(UpdateLogTruncate, EmptiesOnlyALogPastTheLimit) {
  ApplianceRoot root;
  const TruncateCase &param = GetParam();
  if (param.bytes >= 0) root.writeFile(kUpdateLogFile, std::string(param.bytes, 'x'));
  ASSERT_EQ(root.runBody([] {
                  UPDTLogTruncate();
                  return 0;
                })
                .exitStatus,
            0);
  if (param.bytes < 0) {
    EXPECT_FALSE(root.exists(kUpdateLogFile));
  } else {
    EXPECT_EQ(root.readFile(kUpdateLogFile).size(), param.expectEmptied ? 0u : static_cast<size_t>(param.bytes));
  }
}

// The limit is 10000 bytes: a log of exactly 10000 bytes is kept, 10001 bytes leaves an empty
// file, and a missing log is not created.
INSTANTIATE_TEST_SUITE_P(Sizes, UpdateLogTruncate,
                         testing::Values(TruncateCase{"AtTheLimit", 10000, false},
                                         TruncateCase{"OneByteOver", 10001, true}, TruncateCase{"Missing", -1, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Each bit marks a call that returned the wrong value. Only the failed exit and the signal are
// logged, so "true" and the null command add no line.
TEST(Execute, OnlyANormalExitWithStatusZeroSucceeds) {
  ApplianceRoot root;
  auto result = root.runBody([] {
    int success = UPDTExecute("true");
    int exitOne = UPDTExecute("exit 1");
    int killed = UPDTExecute("kill -9 $$");
    int null = UPDTExecute(nullptr);
    return (success == 0 ? 0 : 1) | (exitOne == -1 ? 0 : 2) | (killed == -1 ? 0 : 4) | (null == -1 ? 0 : 8);
  });
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_THAT(root.syslogMessages(),
              ElementsAre(MatchesRegex("UPDTExecute\\([0-9]+\\): failed to execute cmd=\\[exit 1\\], ret = 1"),
                          MatchesRegex("UPDTExecute\\([0-9]+\\): cmd=\\[kill -9 \\$\\$\\] ended by signal 9")));
}

// ShellQuoted wraps a path in single quotes and turns each embedded quote into '\'', so "$(here)"
// stays literal. The touch command then creates a name containing a blank, a semicolon and a
// quote.
TEST(ShellCommand, PathsBecomeOneQuotedArgument) {
  EXPECT_EQ(ShellQuoted("/volume1/upd@te"), "'/volume1/upd@te'");
  EXPECT_EQ(ShellQuoted("it's $(here)"), "'it'\\''s $(here)'");
  ApplianceRoot root;
  auto result = root.runBody([] {
    char command[256];
    UPDTFormatCommand(command, sizeof command, "/bin/touch %s", ShellQuoted("/tmp/a b;'c").c_str());
    return UPDTExecute(command) == 0 ? 0 : 1;
  });
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(root.exists("/tmp/a b;'c"));
}

// "/bin/rm -rf " plus the 17-byte quoted path needs 29 bytes before the NUL, which is more than
// 16, so the call returns -1 and leaves an empty string. "/bin/rm '/x'" is 12 bytes and fits.
TEST(ShellCommand, CommandThatDoesNotFitIsRefused) {
  char command[16];
  EXPECT_EQ(UPDTFormatCommand(command, sizeof command, "/bin/rm -rf %s", "'/volume1/upd@te'"), -1);
  EXPECT_STREQ(command, "");
  EXPECT_EQ(UPDTFormatCommand(command, sizeof command, "/bin/rm %s", "'/x'"), 0);
  EXPECT_STREQ(command, "/bin/rm '/x'");
}

// Several codes share a name (1 and 3, 15 and 22). Codes 25 and kBadOptionStatus have no name and
// give nullptr.
TEST(ResultNames, CodesMapToTheirNames) {
  struct {
    int code;
    const char *name;
  } const cases[] = {{0, "upgrade_success"},       {1, "error_dirop"},    {3, "error_dirop"},
                     {4, "error_bootmediaop"},     {12, "error_company"}, {15, "error_update_unknown"},
                     {22, "error_update_unknown"}, {23, "error_memory"},  {24, "error_reboot"}};
  for (const auto &c : cases) EXPECT_STREQ(SzUPDTResultName(c.code), c.name) << c.code;
  EXPECT_EQ(SzUPDTResultName(25), nullptr);
  EXPECT_EQ(SzUPDTResultName(kBadOptionStatus), nullptr);
}

}  // namespace
