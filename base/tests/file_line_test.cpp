// Matching, reading and rewriting lines of line files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "approot/appliance_root.h"
#include "limited_child.h"
#include "scratch_folder.h"
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/rewrite.h"

namespace {

// Tests the line functions of the library: matching a line against a pattern or a key, reading a
// chosen line, comparing a key's value, rewriting lines by substring, replacement, deletion or
// insertion, and unlinking. The pure matchers run from tables of strings, and the file functions
// run on files built in a ScratchFolder. The rewrite cases share one parameterised body,
// LineRewrite, fed by three suites and named through CaseName. Failure cases are checked through
// RunWithLimit and VLIBErrGet. The last test drives VLIBIRewriteFile directly, with a request that
// names owner and mode and a callback that writes through the output object. In this test, the
// prefix flag anchors the match at the start and the suffix flag at the end, ignoring a trailing
// "\n". A "#" or ";" in the first column makes the line a comment that never matches, and
// OP_FIND_NOCASE folds case beyond ASCII.
TEST(LineMatch, FollowsTheOptions) {
  struct Case {
    const char *line;
    const char *pattern;
    int flags;
    int matches;
  } cases[] = {
      {"abc\n", "b", 0, 1},
      {"abc\n", "a", OP_FIND_PREFIX, 1},
      {"abc\n", "b", OP_FIND_PREFIX, 0},
      {"abc\n", "c", OP_FIND_SUFFIX, 1},
      {"abc", "c", OP_FIND_SUFFIX, 1},
      {"ab\n", "abc", OP_FIND_SUFFIX, 0},
      {"abc\n", "a", OP_FIND_PREFIX | OP_FIND_SUFFIX, 1},  // the prefix test wins
      {"#abc\n", "a", 0, 0},
      {";abc\n", "abc", 0, 0},
      {" #abc\n", "abc", 0, 1},
      {"ABC\n", "b", 0, 0},
      {"ABC\n", "b", OP_FIND_NOCASE, 1},
      {"Öl\n", "öL", OP_FIND_NOCASE | OP_FIND_PREFIX, 1},
      {"die Straße\n", "STRASSE", OP_FIND_NOCASE | OP_FIND_SUFFIX, 1},  // upper case grows longer
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.line) + " / " + c.pattern);
    EXPECT_EQ(VLIBFileLineMatch(c.line, c.pattern, c.flags), c.matches);
  }
  // An unknown flag value does not return -1: it reports no match with the code set to
  // VLIB_ERR_BAD_PARAMETER.
  EXPECT_EQ(VLIBFileLineMatch("a", "a", -1), 0);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
}

TEST(LineKeyMatch, CutsTheLineToItsKeyAsWritten) {
  struct Case {
    const char *line;
    const char *key;
    int matches;
    const char *cut;
  } cases[] = {
      {"  key = v\n", "key", 1, "  key "}, {"\"key\"=v\n", "key", 1, "\"key\""}, {"key\n", "key", 1, "key"},
      {"=key=v\n", "key", 1, "=key"},      {"other=v\n", "key", 0, "other"},     {"#key=v\n", "key", 0, "#key=v\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    char line[32];
    // The line is copied into a writable buffer because the call cuts it in place.
    std::strcpy(line, c.line);
    EXPECT_EQ(VLIBFileLineKeyMatch(line, c.key), c.matches);
    // On a match, and also for the non-matching "other=v", the line is cut to its key text,
    // keeping blanks, quotes and a leading "=". A comment line stays whole.
    EXPECT_STREQ(line, c.cut);
  }
}

TEST(GetLine, CopiesTheChosenLineWithoutItsEnd) {
  ScratchFolder folder;
  // The "#b comment" line is skipped, so the first "b" match is "b=2", which gives 3 + 1 = 4. The
  // unfinished last line still matches as a suffix: 14 characters give 15.
  std::string file = folder.write("lines", "#b comment\na=1\nb=2\nxb\nlong line here");
  struct Case {
    const char *pattern;
    int flags;
    int size;
    int result;
    const char *line;
  } cases[] = {
      {"b", 0, 16, 4, "b=2"},
      {"b", OP_FIND_LAST, 16, 3, "xb"},
      {"here", OP_FIND_SUFFIX, 16, 15, "long line here"},
      {"zzz", 0, 16, 0, "untouched"},
      {"long", 0, 4, -1, ""},  // too long: the buffer is left all zero
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pattern);
    char buffer[16] = "untouched";
    EXPECT_EQ(VLIBFileGetLine(file.c_str(), c.pattern, buffer, c.size, c.flags), c.result);
    EXPECT_STREQ(buffer, c.line);
    // Only a miss (0) or a refusal (-1) sets a code worth checking.
    if (c.result != 0 && c.result != -1) continue;
    EXPECT_EQ(VLIBErrGet(), c.result == 0 ? VLIB_ERR_NOT_FOUND : VLIB_ERR_BUFFER_SIZE);
  }
  char buffer[4];
  // Here a size of 0 is refused outright.
  EXPECT_EQ(VLIBFileGetLine(file.c_str(), "a", buffer, 0, 0), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  EXPECT_EQ(VLIBFileGetLine(folder.path("missing").c_str(), "a", buffer, 4, 0), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_OPEN);
}

TEST(CheckKeyValue, ComparesIgnoringAsciiCase) {
  ScratchFolder folder;
  std::string file = folder.write("settings.conf", "a=Yes\nb=no\nc=\n");
  struct Case {
    const char *key;
    const char *expected;
    int result;
  } cases[] = {{"a", "yes", 1}, {"b", "yes", 0}, {"c", "x", 7}, {"d", "x", 7}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    // 1 means the value matches ignoring case and 0 means it differs; an empty or absent value
    // returns the given default, 7.
    EXPECT_EQ(VLIBFileCheckKeyValue(file.c_str(), c.key, c.expected, 7), c.result);
  }
  EXPECT_EQ(VLIBFileCheckKeyValue(file.c_str(), nullptr, "x", 7), 0);
}

TEST(CheckKeyValue, LogsAFailedRead) {
  approot::ApplianceRoot root;
  auto result = root.runBody([] { return VLIBFileCheckKeyValue("/etc/missing.conf", "key", "x", 7); });
  // The exit status is the body's return value, so a failed read returns 0, not the default 7 that
  // an absent key gives.
  EXPECT_EQ(result.exitStatus, 0);
  auto messages = root.syslogMessages();
  // The failure is logged exactly once, with the function's prefix and the failing call.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].starts_with("file_check_key_value:")) << messages[0];
  EXPECT_TRUE(messages[0].ends_with(" VLIBFileGetKeyValue(key) failed, velterr=0x0900")) << messages[0];
}

// One rewrite of a line file and what it should leave behind.
struct RewriteCase {
  const char *name;
  const char *before;
  int (*rewrite)(const char *file);
  int result;
  const char *after;
};

class LineRewrite : public testing::TestWithParam<RewriteCase> {};

TEST_P(LineRewrite, ChangesOnlyWhatItShould) {
  const RewriteCase &c = GetParam();
  ScratchFolder folder;
  std::string file = folder.write("lines", c.before);
  EXPECT_EQ(c.rewrite(file.c_str()), c.result);
  // A result of 0 means nothing matched and must come with VLIB_ERR_NOT_FOUND.
  if (c.result == 0) {
    EXPECT_EQ(VLIBErrGet(), VLIB_ERR_NOT_FOUND);
  }
  EXPECT_EQ(folder.read("lines"), c.after);
  // A single entry shows that no temporary file is left.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"lines"});
}

std::string CaseName(const testing::TestParamInfo<RewriteCase> &info) { return info.param.name; }

// Replacing "a" with "aa" in "aaa" makes 3 replacements and gives "aaaaaa", because inserted text
// is not searched again. Comment lines are rewritten too, and the result counts the replacements.
INSTANTIATE_TEST_SUITE_P(
    ReplaceSubStr, LineRewrite,
    testing::Values(RewriteCase{"NewTextNotRescanned", "aaa\n",
                                [](const char *f) { return VLIBFileReplaceSubStr(f, "a", "aa"); }, 3, "aaaaaa\n"},
                    RewriteCase{"CommentsToo", "#x y\nx\n",
                                [](const char *f) { return VLIBFileReplaceSubStr(f, "x", "z"); }, 2, "#z y\nz\n"},
                    RewriteCase{"Absent", "abc\n", [](const char *f) { return VLIBFileReplaceSubStr(f, "q", "z"); }, 0,
                                "abc\n"}),
    CaseName);

// A null line drops the match. OP_FIND_LAST picks the last matching line, an unfinished last line
// is ended when it is replaced, and "#b" is a comment, so nothing matches.
INSTANTIATE_TEST_SUITE_P(
    SetLine, LineRewrite,
    testing::Values(RewriteCase{"Replaces", "a\nb\nc\n", [](const char *f) { return VLIBFileSetLine(f, "b", "B", 0); },
                                1, "a\nB\nc\n"},
                    RewriteCase{"Drops", "a\nb\nc\n", [](const char *f) { return VLIBFileSetLine(f, "b", nullptr, 0); },
                                1, "a\nc\n"},
                    RewriteCase{"Last", "x1\nx2\n",
                                [](const char *f) { return VLIBFileSetLine(f, "x", "y", OP_FIND_LAST); }, 1, "x1\ny\n"},
                    RewriteCase{"UnfinishedLastLine", "a\nb",
                                [](const char *f) { return VLIBFileSetLine(f, "b", "c", 0); }, 1, "a\nc\n"},
                    RewriteCase{"NoMatch", "a\n#b\n", [](const char *f) { return VLIBFileSetLine(f, "b", "c", 0); }, 0,
                                "a\n#b\n"}),
    CaseName);

// By default the new line goes before the match and OP_ADD_AFTER puts it after. A null pattern
// puts it at the start, or with OP_ADD_AFTER at the end, first ending an unfinished last line.
INSTANTIATE_TEST_SUITE_P(
    AddLine, LineRewrite,
    testing::Values(
        RewriteCase{"Before", "a\nb\n", [](const char *f) { return VLIBFileAddLine(f, "b", "new", 0); }, 1,
                    "a\nnew\nb\n"},
        RewriteCase{"After", "a\nb\n", [](const char *f) { return VLIBFileAddLine(f, "a", "new", OP_ADD_AFTER); }, 1,
                    "a\nnew\nb\n"},
        RewriteCase{"AfterUnfinishedLastLine", "a\nb",
                    [](const char *f) { return VLIBFileAddLine(f, "b", "new", OP_ADD_AFTER); }, 1, "a\nb\nnew\n"},
        RewriteCase{"BeforeLast", "x\nx\n", [](const char *f) { return VLIBFileAddLine(f, "x", "new", OP_FIND_LAST); },
                    1, "x\nnew\nx\n"},
        RewriteCase{"First", "a\n", [](const char *f) { return VLIBFileAddLine(f, nullptr, "new", 0); }, 1, "new\na\n"},
        RewriteCase{"FirstOfEmpty", "", [](const char *f) { return VLIBFileAddLine(f, nullptr, "new", 0); }, 1,
                    "new\n"},
        RewriteCase{"AppendEndsUnfinishedLine", "a",
                    [](const char *f) { return VLIBFileAddLine(f, nullptr, "new", OP_ADD_AFTER); }, 1, "a\nnew\n"},
        RewriteCase{"AppendToEmpty", "", [](const char *f) { return VLIBFileAddLine(f, nullptr, "new", OP_ADD_AFTER); },
                    1, "new\n"},
        RewriteCase{"NoMatch", "a\n", [](const char *f) { return VLIBFileAddLine(f, "b", "new", 0); }, 0, "a\n"}),
    CaseName);

TEST(LineRewrite, CreatesAMissingFilePrivately) {
  struct Case {
    const char *what;
    int (*create)(const char *file);
    const char *content;
  } cases[] = {
      {"set line", [](const char *f) { return VLIBFileSetLine(f, "x", "text", 0); }, "text\n"},
      {"drop line", [](const char *f) { return VLIBFileSetLine(f, "x", nullptr, 0); }, ""},
      {"add line", [](const char *f) { return VLIBFileAddLine(f, "x", "text", 0); }, "text\n"},
      {"append line", [](const char *f) { return VLIBFileAddLine(f, nullptr, "text", OP_ADD_AFTER); }, "text\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    std::string file = folder.path("new");
    // Even with no matching line, a missing file is created with mode 0600; dropping a line leaves
    // it empty.
    EXPECT_EQ(c.create(file.c_str()), 1);
    EXPECT_EQ(folder.read("new"), c.content);
    struct stat status {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
  }
  ScratchFolder folder;
  // ReplaceSubStr, unlike the writers above, does not create a missing file.
  EXPECT_EQ(VLIBFileReplaceSubStr(folder.path("missing").c_str(), "a", "b"), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_OPEN);
}

TEST(LineRewrite, AFailedAppendLeavesTheFileByteForByte) {
  // The file may grow by only a few bytes, as on a disk that fills up in
  // the middle of the new line.
  struct Case {
    const char *before;
    rlim_t limit;
  } cases[] = {
      {"first line\n", 14},
      {"unfinished", 12},  // the line end that finishes it fits, the new line not
      {"", 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.before);
    ScratchFolder folder;
    std::string file = folder.write("lines", c.before);
    LimitedChildResult result = RunWithLimit(
        RLIMIT_FSIZE, c.limit, [](const char *f) { return VLIBFileAddLine(f, nullptr, "appended line", OP_ADD_AFTER); },
        file.c_str());
    EXPECT_EQ(result.result, -1);
    EXPECT_EQ(result.code, VLIB_ERR_WRITE);
    // The partial append must be undone so that the file is exactly as before.
    EXPECT_EQ(folder.read("lines"), c.before);
  }
}

TEST(LineRewrite, RefusesTextsThatWouldBreakLines) {
  ScratchFolder folder;
  std::string file = folder.write("lines", "a\n");
  int results[] = {
      VLIBFileSetLine(file.c_str(), "a", "b\nc", 0), VLIBFileAddLine(file.c_str(), nullptr, "b\rc", OP_ADD_AFTER),
      VLIBFileAddLine(file.c_str(), "a", "b", -1),   VLIBFileReplaceSubStr(file.c_str(), "a", "b\n"),
      VLIBFileReplaceSubStr(file.c_str(), "", "b"),
  };
  for (int result : results) EXPECT_EQ(result, -1);
  // The code is read once after all five calls, so it belongs to the last call, which passed an
  // empty search string.
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  EXPECT_EQ(folder.read("lines"), "a\n");
}

TEST(FileUnlink, RemovesTheFile) {
  ScratchFolder folder;
  std::string file = folder.write("gone", "x");
  EXPECT_EQ(VLIBFileUnlink(file.c_str()), 0);
  EXPECT_TRUE(folder.entries().empty());
  // The second unlink finds no file and returns -1.
  EXPECT_EQ(VLIBFileUnlink(file.c_str()), -1);
}

}  // namespace

// A whole-file rewrite that names the new file's owner and mode gives them
// to it whatever the old file had, and only the rewrite's content lands.
TEST(WholeRewrite, GivesTheNamedOwnerAndMode) {
  struct Case {
    const char *what;
    bool targetExists;
    mode_t targetMode;
  } cases[] = {
      {"readable by all", true, 0666},
      {"private", true, 0600},
      {"missing", false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    // Targets of mode 0666 and 0600 and a missing target must all end with the same owner and
    // mode.
    std::string file = c.targetExists ? folder.write("secrets", "old\n", c.targetMode) : folder.path("secrets");
    VLIBIRewriteRequest request{.path = file.c_str(), .createWhenMissing = true};
    // With setOwnerAndMode the uid, gid and mode below are applied to the new file, not taken from
    // the old one.
    request.setOwnerAndMode = true;
    request.uid = 0;
    request.gid = 25;
    request.mode = 0640;
    // The callback's result is passed through: 1 when output.write succeeds, -1 otherwise. The
    // input stream is not used here.
    EXPECT_EQ(VLIBIRewriteFile(request,
                               [](std::FILE *, VLIBIRewriteOutput &output) { return output.write("new\n") ? 1 : -1; }),
              1);
    EXPECT_EQ(folder.read("secrets"), "new\n");
    struct stat status {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    // 0640 replaces both the wider 0666 and the narrower 0600, and it is also given to a newly
    // created file.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(status.st_uid, 0u);
    EXPECT_EQ(status.st_gid, 25u);
  }
}
