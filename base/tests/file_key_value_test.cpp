// Reading and rewriting keys of key/value files.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "approot/appliance_root.h"
#include "limited_child.h"
#include "scratch_folder.h"
#include "vlib/error.h"
#include "vlib/file.h"

namespace {

// Tests the key/value reader VLIBFileGetKeyValue and the writers VLIBFileSetKeyValue and
// VLIBFileRemoveKey, plus the other line writers when they are given a symbolic link. Each test
// builds its files in a ScratchFolder, calls the library, then checks the return value, the code
// from VLIBErrGet, the file's exact bytes and the folder's entries. Parameterised suites feed
// tables of inputs and expected results, held in ReadCase, WriteCase, RemoveCase and LinkedWriter,
// through one body each. Tests that need resource limits or a mount run the call in a forked
// child, through RunWithLimit or inside an ApplianceRoot, so the test process itself is not
// limited.
struct ReadCase {
  const char *content;
  const char *key;
  int flags;
  int result;         // length + 1, or 0 when absent
  const char *value;  // expected value when found
};

class KeyValueRead : public testing::TestWithParam<ReadCase> {};

TEST_P(KeyValueRead, FollowsTheKeyAndValueRules) {
  const ReadCase &c = GetParam();
  ScratchFolder folder;
  std::string file = folder.write("settings.conf", c.content);
  // Prefilled so the miss branch can prove that the reader leaves the buffer alone when the key is
  // absent.
  char buffer[64] = "untouched";
  int result = VLIBFileGetKeyValue(file.c_str(), c.key, buffer, sizeof buffer, c.flags);
  // A found value returns its length plus one. "key=  " therefore returns 1 with an empty string,
  // while "key=" with nothing after the "=" counts as absent and returns 0.
  EXPECT_EQ(result, c.result);
  if (c.result > 0) {
    EXPECT_STREQ(buffer, c.value);
  } else {
    EXPECT_EQ(VLIBErrGet(), VLIB_ERR_NOT_FOUND);
    EXPECT_STREQ(buffer, "untouched");
  }
}

// Worked case: in "key = \" a \" \n" the blanks around the value are trimmed and one pair of
// quotes is removed, which leaves " a ". That is 3 characters, so the result is 4. With
// OP_FIND_LAST an empty last key line does not hide an earlier value, yet without that flag an
// empty first key line gives 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, KeyValueRead,
    testing::Values(ReadCase{"key=value\n", "key", 0, 6, "value"},  //
                    ReadCase{"key=\n", "key", 0, 0, nullptr},       // empty value part
                    ReadCase{"key\n", "key", 0, 0, nullptr},        // no "=" at all
                    ReadCase{"key=  \n", "key", 0, 1, ""},          // blanks only
                    ReadCase{"key=\"\"\n", "key", 0, 1, ""},        // one pair of quotes only
                    ReadCase{"key = \" a \" \n", "key", 0, 4, " a "},
                    ReadCase{"key=\"\"a\"\"\n", "key", 0, 4, "\"a\""},  // only one pair removed
                    ReadCase{"#key=1\n", "key", 0, 0, nullptr}, ReadCase{";key=1\n", "key", 0, 0, nullptr},
                    ReadCase{" #key=1\n", "#key", 0, 2, "1"},  // a comment only in the first column
                    ReadCase{"\"key\" = 5\n", "key", 0, 2, "5"},
                    ReadCase{"Key=1\n", "key", 0, 0, nullptr},  // keys are case-sensitive
                    ReadCase{"keyring=1\nkey=2\n", "key", 0, 2, "2"},
                    ReadCase{"=key=v\n", "key", 0, 2, "v"},  // leading "=": the key lies between
                    ReadCase{"key=a=b\n", "key", 0, 4, "a=b"}, ReadCase{"key=v\r\n", "key", 0, 2, "v"},
                    ReadCase{"key=last line", "key", 0, 10, "last line"}, ReadCase{"a=1\na=\na=3\n", "a", 0, 2, "1"},
                    ReadCase{"a=1\na=\na=3\n", "a", OP_FIND_LAST, 2, "3"},
                    ReadCase{"a=1\na=\n", "a", OP_FIND_LAST, 2, "1"},
                    ReadCase{"a=\na=1\n", "a", 0, 0, nullptr},  // the first key line decides
                    ReadCase{"", "a", 0, 0, nullptr}));

TEST(KeyValueRead, ReportsTheSizeAndRefusesShortBuffers) {
  ScratchFolder folder;
  std::string file = folder.write("settings.conf", "name=appliance\n");
  // A null buffer of size 0 asks only for the needed size: "appliance" has 9 characters, so the
  // answer is 10.
  EXPECT_EQ(VLIBFileGetKeyValue(file.c_str(), "name", nullptr, 0, 0), 10);

  char buffer[9] = "";
  // A buffer of 9 bytes is one short of the terminator, so the call is refused; the 10-byte buffer
  // below is exactly enough.
  EXPECT_EQ(VLIBFileGetKeyValue(file.c_str(), "name", buffer, sizeof buffer, 0), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BUFFER_SIZE);
  char exact[10];
  EXPECT_EQ(VLIBFileGetKeyValue(file.c_str(), "name", exact, sizeof exact, 0), 10);
  EXPECT_STREQ(exact, "appliance");
}

TEST(KeyValueRead, RefusesBadArgumentsAndReportsOpenAndReadFailures) {
  ScratchFolder folder;
  std::string file = folder.write("settings.conf", "a=1\n");
  std::string folderPath = folder.path("");
  char buffer[8];
  struct Case {
    const char *file;
    const char *key;
    char *buffer;
    int size;
    int flags;
    int code;
  } cases[] = {
      {nullptr, "a", buffer, 8, 0, VLIB_ERR_BAD_PARAMETER},
      {file.c_str(), nullptr, buffer, 8, 0, VLIB_ERR_BAD_PARAMETER},
      {file.c_str(), "a", buffer, 8, -1, VLIB_ERR_BAD_PARAMETER},
      {file.c_str(), "a", nullptr, 8, 0, VLIB_ERR_BAD_PARAMETER},
      {file.c_str(), "a", buffer, -1, 0, VLIB_ERR_BAD_PARAMETER},
      {"/nonexistent-folder/settings.conf", "a", buffer, 8, 0, VLIB_ERR_OPEN},
      // A folder opens but cannot be read: that is a read error, not an
      // absent key.
      {folderPath.c_str(), "a", buffer, 8, 0, VLIB_ERR_READ},
  };
  // Each row breaks one argument rule or makes the open or the read fail, and every row must
  // return -1 with its own code.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(VLIBFileGetKeyValue(c.file, c.key, c.buffer, c.size, c.flags), -1);
    EXPECT_EQ(VLIBErrGet(), c.code);
  }
}

// Size of the process's address space in bytes, from /proc/self/status.
rlim_t AddressSpaceSize() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // "VmSize:" is 7 characters long; stoull skips the blanks after it and stops at " kB". The
    // line "VmSize:  2048 kB" therefore gives 2048 * 1024 bytes.
    if (line.starts_with("VmSize:")) return std::stoull(line.substr(7)) * 1024;
  }
  // With no VmSize line the result is 0, and the child's limit becomes the 16 MiB margin alone.
  return 0;
}

TEST(KeyValueRead, ReadsAHundredMegabyteFileInBoundedMemory) {
  ScratchFolder folder;
  std::string file = folder.path("big.conf");
  {
    std::string block;
    // The block grows until it holds at least 1 MiB, so 100 copies make more than 100 MiB, and the
    // wanted line is written last so that the reader must scan all of it.
    for (int i = 0; block.size() < (1 << 20); ++i) block += "filler_" + std::to_string(i) + "=\"some value\"\n";
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < 100; ++i) out << block;
    out << "wanted = \"found\"\n";
  }
  struct Case {
    int flags;
    const char *key;
    int result;
  } cases[] = {{0, "wanted", 6}, {OP_FIND_LAST, "filler_1", 11}, {0, "absent", 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    // The fork keeps setrlimit out of the test process, since only the child's address space is
    // capped.
    pid_t child = fork();
    if (child == 0) {
      // The reader may take 16 MiB more than the process holds, far less
      // than the file.
      rlim_t limit = AddressSpaceSize() + (16 << 20);
      rlimit low{limit, limit};
      // RLIMIT_AS caps virtual memory, so a reader that loaded the whole file into memory would
      // fail in the child.
      setrlimit(RLIMIT_AS, &low);
      char value[32] = "";
      int result = VLIBFileGetKeyValue(file.c_str(), c.key, value, sizeof value, c.flags);
      bool right =
          result == c.result && (result == 0 || std::string(value) == (c.result == 6 ? "found" : "some value"));
      // _exit skips atexit handlers and stdio flushing in the forked copy, and the verdict reaches
      // the parent only through the exit status.
      _exit(right ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A crash or signal fails the check, because the child must exit normally with status 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
}

// The row holds the file before the call, the arguments for VLIBFileSetKeyValue (a null format
// means the default) and the exact bytes expected after it.
struct WriteCase {
  const char *before;
  const char *key;
  const char *value;
  const char *format;
  const char *after;
};

class KeyValueWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(KeyValueWrite, RewritesTheFirstKeyLineDropsTheOthersOrAppends) {
  const WriteCase &c = GetParam();
  ScratchFolder folder;
  std::string file = folder.write("settings.conf", c.before);
  EXPECT_EQ(VLIBFileSetKeyValue(file.c_str(), c.key, c.value, c.format), 1);
  EXPECT_EQ(folder.read("settings.conf"), c.after);
  // A single entry shows that the rewrite leaves no temporary file behind.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"settings.conf"});
}

// The key text up to the "=" is kept byte for byte, and only the value is replaced. With format
// "%s: %s%%\n" and value "50%", the "%%" in the format adds one "%", which gives "a: 50%%".
INSTANTIATE_TEST_SUITE_P(
    Lines, KeyValueWrite,
    testing::Values(WriteCase{"a=1\nb=2\n", "a", "9", nullptr, "a=9\nb=2\n"},
                    WriteCase{"  key = old\n", "key", "new", nullptr, "  key =new\n"},  // key kept as written
                    WriteCase{"a=1\nb=2\na=3\n", "a", "x", nullptr, "a=x\nb=2\n"},
                    WriteCase{"b=1", "a", "2", nullptr, "b=1\na=2\n"},  // an unfinished last line is ended
                    WriteCase{"#a=1\n", "a", "2", nullptr, "#a=1\na=2\n"},
                    WriteCase{"a\nb=1\n", "a", "2", nullptr, "a=2\nb=1\n"},
                    WriteCase{"=a=1\n", "a", "2", nullptr, "=a=2\n"},  // still reads back as key a
                    WriteCase{"", "a", "1", nullptr, "a=1\n"},
                    WriteCase{"a=\"1\"\n", "a", "two words", VLIB_QUOTED_KEY_VALUE_FORMAT, "a=\"two words\"\n"},
                    WriteCase{"a=1\n", "a", "50%", "%s: %s%%\n", "a: 50%%\n"}));

// "=a=1" is read as key a, and the quoted format keeps the blanks of " y ", which reads back as 3
// characters plus 1, so 4.
TEST(KeyValueWrite, ReadsBackWhatItWrote) {
  ScratchFolder folder;
  std::string file = folder.write("settings.conf", "=a=1\n  b = \" x \"\n");
  ASSERT_EQ(VLIBFileSetKeyValue(file.c_str(), "a", "new a"), 1);
  ASSERT_EQ(VLIBFileSetKeyValue(file.c_str(), "b", " y ", VLIB_QUOTED_KEY_VALUE_FORMAT), 1);
  char value[16];
  ASSERT_EQ(VLIBFileGetKeyValue(file.c_str(), "a", value, sizeof value, 0), 6);
  EXPECT_STREQ(value, "new a");
  ASSERT_EQ(VLIBFileGetKeyValue(file.c_str(), "b", value, sizeof value, 0), 4);
  EXPECT_STREQ(value, " y ");
}

TEST(KeyValueWrite, CreatesAMissingFilePrivately) {
  ScratchFolder folder;
  std::string file = folder.path("new.conf");
  ASSERT_EQ(VLIBFileSetKeyValue(file.c_str(), "a", "1", VLIB_QUOTED_KEY_VALUE_FORMAT), 1);
  EXPECT_EQ(folder.read("new.conf"), "a=\"1\"\n");
  struct stat status {};
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  // A file that the writer creates gets mode 0600.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST(KeyValueWrite, KeepsOwnerGroupAndMode) {
  ScratchFolder folder;
  std::string file = folder.write("settings.conf", "a=1\n", 0640);
  // chown to other ids needs root. Owner, group and mode must survive both a set and a remove, so
  // the rewrite carries them over to the file that replaces the old one.
  ASSERT_EQ(chown(file.c_str(), 1234, 5678), 0) << "the tests run as root";
  ASSERT_EQ(VLIBFileSetKeyValue(file.c_str(), "a", "2"), 1);
  ASSERT_EQ(VLIBFileRemoveKey(file.c_str(), "a"), 1);
  struct stat status {};
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(status.st_uid, 1234u);
  EXPECT_EQ(status.st_gid, 5678u);
}

TEST(KeyValueWrite, RefusesTextsThatWouldBreakTheLineAndLeavesTheFile) {
  ScratchFolder folder;
  const std::string before = "a=1\n";
  std::string file = folder.write("settings.conf", before);
  struct Case {
    const char *key;
    const char *value;
    const char *format;
  } cases[] = {
      {"a", "1\nb=2", nullptr},
      {"a", "1\r", nullptr},
      {"a\nb", "1", nullptr},
      {"", "1", nullptr},
      {"a", "say \"hi\"", VLIB_QUOTED_KEY_VALUE_FORMAT},
      {"a", "1", "%s=%d\n"},
      {"a", "1", "%s\n"},
      {"a", "1", "%s=%s=%s\n"},
      {nullptr, "1", nullptr},
      {"a", nullptr, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value ? c.value : "null");
    // Each row is rejected before the file is touched: line breaks in key or value, an empty or
    // null key or value, a quote inside a quoted value, and formats that do not hold exactly two
    // "%s".
    EXPECT_EQ(VLIBFileSetKeyValue(file.c_str(), c.key, c.value, c.format), -1);
    EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  }
  EXPECT_EQ(folder.read("settings.conf"), before);
  EXPECT_EQ(VLIBFileSetKeyValue(file.c_str(), "a", "say \"hi\""), 1) << "quotes are fine unquoted";
}

TEST(KeyValueWrite, RefusesKeysNoLineCanCarryBack) {
  ScratchFolder folder;
  const std::string before = "a=1\n";
  std::string file = folder.write("settings.conf", before);
  // Each refused key would read back as some other key. It may contain "=", carry blanks that the
  // reader trims, start with a comment mark, or be wrapped in quotes that the reader strips.
  const char *refused[] = {"", "a=b", "=a", "a\rb", "a\n", " a", "\ta", "a ", "a\t", "#a", ";a", "\"a\"", "\"\""};
  for (const char *key : refused) {
    SCOPED_TRACE(testing::PrintToString(key));
    EXPECT_EQ(VLIBFileSetKeyValue(file.c_str(), key, "1"), -1);
    EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  }
  EXPECT_EQ(folder.read("settings.conf"), before);

  // Blanks, quotes and comment marks inside a key read back.
  const char *accepted[] = {"a b", "\"a", "a\"", "a#b", "a;"};
  for (const char *key : accepted) {
    SCOPED_TRACE(key);
    ASSERT_EQ(VLIBFileSetKeyValue(file.c_str(), key, "v"), 1);
    char value[8] = "";
    // The value "v" gives 2, which proves that the reader finds the exact key that was written.
    EXPECT_EQ(VLIBFileGetKeyValue(file.c_str(), key, value, sizeof value, 0), 2);
    EXPECT_STREQ(value, "v");
  }
}

// Each writer, run on a symbolic link, must rewrite the file it points to.
struct LinkedWriter {
  const char *what;
  // Returns what the writer under test returns; a value above 0 counts as success.
  int (*write)(const char *file);
  const char *after;  // of the linked file holding "a=1\nb=2\n"
};

class RewriteThroughLink : public testing::TestWithParam<LinkedWriter> {};

TEST_P(RewriteThroughLink, RewritesTheFileTheLinkPointsToAndKeepsTheLink) {
  const LinkedWriter &w = GetParam();
  struct Link {
    const char *name;
    const char *pointsTo;
  };
  // A relative link into a subfolder, an absolute one, and a link to a
  // link.
  ScratchFolder folder;
  std::filesystem::create_directory(folder.path("etc"));
  std::string real = folder.write("etc/real.conf", "a=1\nb=2\n", 0640);
  // The chain link points at absolute.conf, which exists only because the earlier row created it,
  // so the order of this array matters.
  Link links[] = {{"relative.conf", "etc/real.conf"}, {"absolute.conf", real.c_str()}, {"chain.conf", "absolute.conf"}};
  for (const Link &link : links) {
    SCOPED_TRACE(link.name);
    std::string path = folder.path(link.name);
    ASSERT_EQ(symlink(link.pointsTo, path.c_str()), 0);
    // The target is reset before each link so that every writer starts from "a=1\nb=2\n".
    folder.write("etc/real.conf", "a=1\nb=2\n", 0640);
    EXPECT_GT(w.write(path.c_str()), 0);
    EXPECT_EQ(folder.read("etc/real.conf"), w.after);
    // The link must stay a link with its old target, which shows that the writer replaced the file
    // it points to and not the link.
    EXPECT_EQ(std::filesystem::read_symlink(path), link.pointsTo);
    EXPECT_EQ(std::filesystem::status(real).permissions(), std::filesystem::perms(0640));
  }
  std::vector<std::string> names{"absolute.conf", "chain.conf", "etc", "relative.conf"};
  // Exactly these entries, sorted, show that no temporary file is left beside the links or in etc.
  EXPECT_EQ(folder.entries(), names);
  EXPECT_EQ(std::filesystem::directory_iterator(folder.path("etc"))->path().filename(), "real.conf");
}

INSTANTIATE_TEST_SUITE_P(
    Writers, RewriteThroughLink,
    testing::Values(
        LinkedWriter{"set", [](const char *f) { return VLIBFileSetKeyValue(f, "b", "3"); }, "a=1\nb=3\n"},
        LinkedWriter{"remove", [](const char *f) { return VLIBFileRemoveKey(f, "a"); }, "b=2\n"},
        LinkedWriter{"replace", [](const char *f) { return VLIBFileReplaceSubStr(f, "=", ":"); }, "a:1\nb:2\n"},
        LinkedWriter{"set line", [](const char *f) { return VLIBFileSetLine(f, "b", "c=4", 0); }, "a=1\nc=4\n"},
        LinkedWriter{"add line", [](const char *f) { return VLIBFileAddLine(f, nullptr, "c=4", 0); },
                     "c=4\na=1\nb=2\n"}),
    [](const testing::TestParamInfo<LinkedWriter> &info) {
      std::string name = info.param.what;
      // Test name suffixes may not contain spaces, so "set line" becomes "setline".
      std::erase(name, ' ');
      return name;
    });

TEST(RewriteThroughLink, CreatesTheMissingTargetOfALinkAndRefusesLoops) {
  ScratchFolder folder;
  std::string dangling = folder.path("dangling.conf");
  ASSERT_EQ(symlink("target.conf", dangling.c_str()), 0);
  // The writer creates the missing file at the dangling link's target and keeps the link itself.
  EXPECT_EQ(VLIBFileSetKeyValue(dangling.c_str(), "a", "1"), 1);
  EXPECT_TRUE(std::filesystem::is_symlink(dangling));
  EXPECT_EQ(folder.read("target.conf"), "a=1\n");

  std::string loop = folder.path("loop.conf");
  ASSERT_EQ(symlink("loop.conf", loop.c_str()), 0);
  // A link to itself cannot be resolved, so the writer fails with VLIB_ERR_OPEN and leaves the
  // link as it is.
  EXPECT_EQ(VLIBFileSetKeyValue(loop.c_str(), "a", "1"), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_OPEN);
  EXPECT_TRUE(std::filesystem::is_symlink(loop));
}

TEST(KeyValueWrite, FailuresLeaveTheTargetByteForByteAndNoTemporaryFile) {
  ScratchFolder folder;
  // The last line is unfinished, so any change a failed writer left behind would also show as a
  // missing or extra line end.
  const std::string before = "a=1\n# comment\nb=2";
  std::string file = folder.write("settings.conf", before);
  using Writer = int (*)(const char *);
  struct Case {
    const char *what;
    int resource;
    rlim_t limit;
    Writer writer;
    int code;
  } cases[] = {
      // An open failing for want of descriptors must not look like a
      // missing file and empty the settings.
      {"descriptors", RLIMIT_NOFILE, 64, [](const char *f) { return VLIBFileSetKeyValue(f, "c", "3"); }, VLIB_ERR_OPEN},
      {"descriptors", RLIMIT_NOFILE, 64, [](const char *f) { return VLIBFileRemoveKey(f, "a"); }, VLIB_ERR_OPEN},
      {"file size", RLIMIT_FSIZE, 4, [](const char *f) { return VLIBFileSetKeyValue(f, "c", "3"); }, VLIB_ERR_WRITE},
      {"file size", RLIMIT_FSIZE, 4, [](const char *f) { return VLIBFileRemoveKey(f, "a"); }, VLIB_ERR_WRITE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // RunWithLimit applies the limit to the writer call alone and returns its result and error
    // code.
    LimitedChildResult result = RunWithLimit(c.resource, c.limit, c.writer, file.c_str());
    EXPECT_EQ(result.result, -1);
    EXPECT_EQ(result.code, c.code);
    // Whatever failed, the target must be unchanged byte for byte and no temporary file may
    // remain.
    EXPECT_EQ(folder.read("settings.conf"), before);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"settings.conf"});
  }

  // A folder is no settings file.
  EXPECT_EQ(VLIBFileSetKeyValue(folder.path("").c_str(), "a", "1"), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_OPEN);
}

TEST(KeyValueWrite, AFailedRenameLeavesTheTargetAndKeepsTheNewContent) {
  approot::ApplianceRoot root;
  root.writeFile("/etc/settings.conf", "a=1\n");
  // The body returns 1, 2 or 3 to show which step went wrong, and 0 only when the rename failed as
  // expected.
  auto result = root.runBody([] {
    // A file with something mounted on it cannot be replaced by rename.
    if (mount("/etc/settings.conf", "/etc/settings.conf", nullptr, MS_BIND, nullptr) != 0) return 1;
    if (VLIBFileSetKeyValue("/etc/settings.conf", "a", "2") != -1) return 2;
    return VLIBErrGet() == VLIB_ERR_RENAME ? 0 : 3;
  });
  EXPECT_EQ(result.exitStatus, 0);
  // The rename failed, so the target still holds the old content.
  EXPECT_EQ(root.readFile("/etc/settings.conf"), "a=1\n");
  int leftOver = 0;
  // hostPath maps the root's /etc to the host folder, where any leftover temporary file can be
  // seen.
  for (const auto &entry : std::filesystem::directory_iterator(root.hostPath("/etc"))) {
    std::string name = entry.path().filename();
    if (!name.starts_with("settings.conf.")) continue;
    ++leftOver;
    EXPECT_EQ(root.readFile("/etc/" + name), "a=2\n");
  }
  // Exactly one file named "settings.conf." plus a suffix must remain, holding the new content
  // "a=2\n".
  EXPECT_EQ(leftOver, 1);
}

// The result counts the removed lines; 0 means none were found and -1 means the arguments were
// refused.
struct RemoveCase {
  const char *before;
  const char *key;
  int result;
  const char *after;
};

class KeyRemoval : public testing::TestWithParam<RemoveCase> {};

TEST_P(KeyRemoval, DropsEveryKeyLineOrReportsNone) {
  const RemoveCase &c = GetParam();
  ScratchFolder folder;
  std::string file = folder.write("settings.conf", c.before);
  EXPECT_EQ(VLIBFileRemoveKey(file.c_str(), c.key), c.result);
  if (c.result <= 0) {
    EXPECT_EQ(VLIBErrGet(), c.result == 0 ? VLIB_ERR_NOT_FOUND : VLIB_ERR_BAD_PARAMETER);
  }
  EXPECT_EQ(folder.read("settings.conf"), c.after);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"settings.conf"});
}

// " a = 3" matches after trimming, so 2 lines go. Comment lines never match. The key-only line "a"
// is removed while the unfinished "b=3" stays unfinished. An empty key is refused.
INSTANTIATE_TEST_SUITE_P(Lines, KeyRemoval,
                         testing::Values(RemoveCase{"a=1\nb=2\n a = 3\n", "a", 2, "b=2\n"},
                                         RemoveCase{"#a=1\n;a=2\nb=3\n", "a", 0, "#a=1\n;a=2\nb=3\n"},
                                         RemoveCase{"a\nb=3", "a", 1, "b=3"}, RemoveCase{"", "a", 0, ""},
                                         // No key: blank lines and lines without a key stay.
                                         RemoveCase{"a=1\n\n = x\n", "", -1, "a=1\n\n = x\n"}));

TEST(KeyRemoval, DoesNotCreateAMissingFile) {
  ScratchFolder folder;
  EXPECT_EQ(VLIBFileRemoveKey(folder.path("missing.conf").c_str(), "a"), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_OPEN);
  // Removing from a missing file fails to open and creates nothing.
  EXPECT_TRUE(folder.entries().empty());
}

}  // namespace
