// Section files and many-key changes of key/value files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <thread>
#include <utility>

#include "limited_child.h"
#include "scratch_folder.h"
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/section.h"
#include "vlib/szhash.h"
#include "vlib/szlist.h"

namespace {

// A string hash filled from pairs, freed at the end of the test.
class Hash {
 public:
  // Passes the address of hash_ to each set call, so whatever pointer that call leaves in hash_ is
  // the one the destructor later frees.
  Hash(std::initializer_list<std::pair<const char *, const char *>> pairs = {}) : hash_(VLIBSzHashAlloc(512)) {
    for (const auto &[key, value] : pairs) VLIBSzHashSetValue(&hash_, key, value);
  }
  ~Hash() { VLIBSzHashFree(hash_); }
  // Copying is deleted so that exactly one object frees the hash.
  Hash(const Hash &) = delete;
  Hash &operator=(const Hash &) = delete;

  VLIBSZHASH *get() { return hash_; }
  // For the library calls that take the hash by address and fill it in place, such as
  // VLIBFileGetSection and VLIBFileGetKeys.
  VLIBSZHASH **address() { return &hash_; }
  // Walks every slot up to hash_->slots and skips slots with no key. The result is an ordered map,
  // so tests compare contents without depending on slot order.
  std::map<std::string, std::string> pairs() const {
    std::map<std::string, std::string> all;
    for (int slot = 0; slot < hash_->slots; ++slot) {
      if (const char *key = VLIBSzHashSlotKey(hash_, slot)) all[key] = VLIBSzHashSlotValue(hash_, slot);
    }
    return all;
  }

 private:
  VLIBSZHASH *hash_;
};

using Pairs = std::map<std::string, std::string>;

// A line counts as a header only when '[' is its first character and ']' is followed by nothing
// but blanks before the newline. The name match is exact and case-sensitive: "[ global ]" and
// "[Global]" are headers but do not name "global".
TEST(SectionHeader, IsRecognisedAndNamed) {
  struct Case {
    const char *line;
    int isSection;
    int namesGlobal;
  } cases[] = {
      {"[global]\n", 1, 1},  {"[global]  \t\n", 1, 1}, {"[ global ]\n", 1, 0},
      {"[Global]\n", 1, 0},  {"[global] x\n", 0, 0},   {"[globals]\n", 1, 0},
      {" [global]\n", 0, 0}, {"[global\n", 0, 0},      {"global]\n", 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(VLIBFileIsSection(c.line, std::strlen(c.line)), c.isSection);
    EXPECT_EQ(VLIBFileMatchSection(c.line, std::strlen(c.line), "global"), c.namesGlobal);
  }
  EXPECT_EQ(VLIBFileIsSection(nullptr, 0), 0);
  // On null input the two calls answer differently: IsSection gives 0, while MatchSection gives -1
  // and sets VLIB_ERR_BAD_PARAMETER.
  EXPECT_EQ(VLIBFileMatchSection(nullptr, 0, "global"), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
}

// Only the first [global] is read, and it ends at any line starting with '[', even "[ not a
// header". Lines starting with '#' or ';', lines with no '=' and lines with an empty key are
// skipped. Keys are trimmed and quotes are stripped from values. A later line for the same key
// wins, so workgroup ends as HOME.
TEST(GetSection, ReadsTheKeyLinesUpToTheNextBracket) {
  ScratchFolder folder;
  std::string file = folder.write("smb.conf",
                                  "[other]\nx=0\n"
                                  "[global]\n"
                                  "workgroup = WORKGROUP\n"
                                  "# comment = 1\n"
                                  ";note=2\n"
                                  " server string = \"NAS\"\n"
                                  "no value\n"
                                  "\n"
                                  "=v\n"
                                  "workgroup = HOME\n"
                                  "[ not a header\n"
                                  "after=1\n"
                                  "[global]\nsecond=1\n");
  // The entry already in the hash survives, so the call adds to the hash rather than clearing it.
  Hash hash({{"kept", "1"}});
  // The 3 is the size of the hash afterwards: kept, workgroup and server string. It is not the
  // count of lines read, since workgroup appeared twice.
  EXPECT_EQ(VLIBFileGetSection(file.c_str(), "global", hash.address()), 3);
  EXPECT_EQ(hash.pairs(), (Pairs{{"kept", "1"}, {"workgroup", "HOME"}, {"server string", "NAS"}}));

  // An absent section still returns 3, the unchanged size of the hash, which confirms that the
  // result counts hash entries.
  EXPECT_EQ(VLIBFileGetSection(file.c_str(), "absent", hash.address()), 3);
  EXPECT_EQ(VLIBFileGetSection(folder.path("missing").c_str(), "global", hash.address()), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_OPEN);
  EXPECT_EQ(VLIBFileGetSection(file.c_str(), nullptr, hash.address()), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
}

// A missing final newline is added before the new header. An empty file gets a leading "\n". A
// section that already exists leaves the file byte for byte as it was.
TEST(AddSection, AppendsANewSectionOnALineOfItsOwn) {
  struct Case {
    const char *before;
    const char *after;
  } cases[] = {
      {"[a]\nx=1\n", "[a]\nx=1\n[new]\nk=v\n"},
      {"[a]\nx=1", "[a]\nx=1\n[new]\nk=v\n"},
      {"", "\n[new]\nk=v\n"},
      {"[new]\nold=1\n", "[new]\nold=1\n"},  // already there: unchanged
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.before);
    ScratchFolder folder;
    std::string file = folder.write("conf", c.before);
    Hash hash({{"k", "v"}});
    // The result is 1 when the section was appended and 0 when the file already starts with [new].
    EXPECT_EQ(ErrVLIBFileAddSection(file.c_str(), "new", hash.get(), nullptr),
              std::string(c.before).starts_with("[new]") ? 0 : 1);
    EXPECT_EQ(folder.read("conf"), c.after);
  }
}

TEST(AddSection, RefusesBadInputAndReportsWriteFailures) {
  ScratchFolder folder;
  // Without a final line end: a refused call must not even add that.
  const std::string before = "[a]\nx=1";
  std::string file = folder.write("conf", before);
  Hash hash({{"k", "v"}});
  // A value holding a newline would write a second line, x=2, into the file, so it must be
  // refused.
  Hash broken({{"k", "v\nx=2"}});
  struct Case {
    const char *file;
    const char *section;
    VLIBSZHASH *hash;
    const char *format;
    VLIBERRCODE code;
  } cases[] = {
      {file.c_str(), "a]\n[b", hash.get(), nullptr, VLIB_ERR_BAD_PARAMETER},
      {file.c_str(), "new", broken.get(), nullptr, VLIB_ERR_BAD_PARAMETER},
      {file.c_str(), nullptr, hash.get(), nullptr, VLIB_ERR_BAD_PARAMETER},
      {file.c_str(), "new", nullptr, nullptr, VLIB_ERR_BAD_PARAMETER},
      {file.c_str(), "new", hash.get(), "%s %s\n", VLIB_ERR_BAD_PARAMETER},  // no "=" between
  };
  // Each refused case returns -1 and leaves its own error code.
  for (const Case &c : cases) {
    EXPECT_EQ(ErrVLIBFileAddSection(c.file, c.section, c.hash, c.format), -1);
    EXPECT_EQ(VLIBErrGet(), c.code);
  }
  // After every refusal the file is unchanged; not even the missing final newline was added.
  EXPECT_EQ(folder.read("conf"), before);
  // Unlike SetKeys, AddSection does not create a missing file; it fails with VLIB_ERR_OPEN.
  EXPECT_EQ(ErrVLIBFileAddSection(folder.path("missing").c_str(), "new", hash.get(), nullptr), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_OPEN);

  // No room to grow: the failed write is reported, not taken as success.
  LimitedChildResult full = RunWithLimit(
      RLIMIT_FSIZE, before.size(),
      [](const char *f) {
        // The hash is built inside the child because the operation is a plain function pointer
        // that only receives the file name. The size limit equals the current 7 bytes of
        // "[a]\nx=1", so any append must fail.
        Hash pairs({{"k", "v"}});
        return ErrVLIBFileAddSection(f, "new", pairs.get(), nullptr);
      },
      file.c_str());
  EXPECT_EQ(full.result, -1);
  EXPECT_EQ(full.code, VLIB_ERR_WRITE);
}

// Flags 1 writes the hash's keys right after each header named "a" and drops that section's old
// key lines. Flags 0 drops the headers and key lines. In both cases comment lines stay where they
// were. Both [a] sections are changed, and newName renames each header.
TEST(ModifySection, ReplacesRenamesOrDeletesKeepingComments) {
  const char *before = "; head\n[a]\nk=1\n# note\nj=2\n[b]\nx=1\n[a]\nk=3\n";
  struct Case {
    const char *what;
    const char *newName;
    int flags;
    const char *after;
  } cases[] = {
      {"replace", nullptr, 1, "; head\n[a]\nk=9\n# note\n[b]\nx=1\n[a]\nk=9\n"},
      {"rename", "c", 1, "; head\n[c]\nk=9\n# note\n[b]\nx=1\n[c]\nk=9\n"},
      {"delete", nullptr, 0, "; head\n# note\n[b]\nx=1\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    std::string file = folder.write("conf", before);
    Hash hash({{"k", "9"}});
    EXPECT_EQ(VLIBFileModifySection(file.c_str(), "a", c.newName, hash.get(), c.flags, nullptr), 1);
    EXPECT_EQ(folder.read("conf"), c.after);
    // Only "conf" remains, so no working copy is left behind in the folder.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"conf"});
  }
}

TEST(ModifySection, LeavesTheFileWhenTheSectionIsAbsentOrTheInputBad) {
  ScratchFolder folder;
  const std::string before = "[a]\nk=1\n";
  std::string file = folder.write("conf", before);
  Hash hash({{"k", "9"}});
  // An absent section is not an error return: the result is 0 and the error is set to
  // VLIB_ERR_NOT_FOUND.
  EXPECT_EQ(ErrVLIBFileSetSection(file.c_str(), "zz", nullptr, hash.get(), nullptr), 0);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_NOT_FOUND);
  EXPECT_EQ(ErrVLIBFileSetSection(file.c_str(), "a", nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  // A new name holding ']' is refused because it would break the header.
  EXPECT_EQ(ErrVLIBFileSetSection(file.c_str(), "a", "b]", hash.get(), nullptr), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  // A format with a third conversion is refused just like one without '='.
  EXPECT_EQ(ErrVLIBFileSetSection(file.c_str(), "a", nullptr, hash.get(), "%s=%s=%d\n"), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  EXPECT_EQ(folder.read("conf"), before);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"conf"});
}

// The first cycle moves the key line above the commented "#k=old": "[s]\n#k=old\nk=1\n" becomes
// "[s]\nk=1\n#k=old\n". The second cycle must leave that result as it is.
TEST(ModifySection, AReadWriteCycleIsStable) {
  ScratchFolder folder;
  std::string file = folder.write("conf", "[s]\n#k=old\nk=1\n");
  for (int cycle = 0; cycle < 2; ++cycle) {
    Hash hash;
    ASSERT_EQ(VLIBFileGetSection(file.c_str(), "s", hash.address()), 1);
    ASSERT_EQ(ErrVLIBFileSetSection(file.c_str(), "s", nullptr, hash.get(), nullptr), 1);
    EXPECT_EQ(folder.read("conf"), "[s]\nk=1\n#k=old\n");
  }
}

// Only the first line of a key is replaced, and keys not found are appended. Removal runs before
// setting, so a key in both hashes loses its line and is then appended. A quoted "a = 0" line
// counts as key a, while "#a=5" and "b" without '=' are kept.
TEST(SetKeys, ReplacesDropsAndAppendsInOneRewrite) {
  struct Case {
    const char *what;
    const char *before;
    std::initializer_list<std::pair<const char *, const char *>> set;
    std::initializer_list<std::pair<const char *, const char *>> remove;
    int result;
    const char *after;
  } cases[] = {
      {"first line only", "a=0\nb=2\na=9\n", {{"a", "1"}, {"c", "3"}}, {}, 2, "a=1\nb=2\na=9\nc=3\n"},
      // The line goes; the key still to be set is then appended.
      {"remove comes first", "a=0\nb=2\n", {{"a", "1"}}, {{"a", ""}}, 2, "b=2\na=1\n"},
      {"comments and quotes", "  #a=5\n\"a = 0\"\nb\n", {{"a", "1"}}, {}, 1, "  #a=5\na=1\nb\n"},
      {"unfinished last line", "b=2", {{"c", "3"}}, {}, 1, "b=2\nc=3\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    std::string file = folder.write("conf", c.before);
    Hash set(c.set);
    Hash remove(c.remove);
    // The result counts lines replaced or removed plus keys appended. In the second case that is
    // one removal plus one append, giving 2.
    EXPECT_EQ(VLIBFileSetKeys(file.c_str(), set.get(), remove.get(), nullptr), c.result);
    EXPECT_EQ(folder.read("conf"), c.after);
  }
}

// The result is 3: a replaced, b removed, c appended. Only a and b leave their hashes. The
// appended c stays in set, and z, never found, stays in remove.
TEST(SetKeys, ConsumesTheKeysItHandledInPlace) {
  ScratchFolder folder;
  std::string file = folder.write("conf", "a=0\nb=2\n");
  Hash set({{"a", "1"}, {"c", "3"}});
  Hash remove({{"b", ""}, {"z", ""}});
  EXPECT_EQ(VLIBFileSetKeys(file.c_str(), set.get(), remove.get(), nullptr), 3);
  EXPECT_EQ(set.pairs(), (Pairs{{"c", "3"}}));
  EXPECT_EQ(remove.pairs(), (Pairs{{"z", ""}}));
}

TEST(SetKeys, CreatesAMissingFileReadableByAll) {
  ScratchFolder folder;
  std::string file = folder.path("new.conf");
  Hash set({{"a", "1"}});
  // The quoted format writes a="1". Unlike AddSection, the missing file is created.
  EXPECT_EQ(VLIBFileSetKeys(file.c_str(), set.get(), nullptr, VLIB_QUOTED_KEY_VALUE_FORMAT), 1);
  EXPECT_EQ(folder.read("new.conf"), "a=\"1\"\n");
  struct stat status {};
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  // Only the permission bits are compared, which must be exactly 0644.
  EXPECT_EQ(status.st_mode & 07777, 0644u);
}

TEST(SetKeys, RefusesValuesThatWouldBreakTheLine) {
  ScratchFolder folder;
  std::string file = folder.write("conf", "a=0\n");
  Hash set({{"a", "1\nroot=1"}});
  // A newline in a value would smuggle in a second key line, so the whole call is refused and the
  // file is untouched.
  EXPECT_EQ(VLIBFileSetKeys(file.c_str(), set.get(), nullptr, nullptr), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  EXPECT_EQ(VLIBFileSetKeys(file.c_str(), nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(folder.read("conf"), "a=0\n");
}

// Any character of the separator string splits a line. Keys are trimmed, and quotes are stripped
// while the spaces inside them stay (" 3 "). Leading separators are passed over, so "==e=5" gives
// e=5. Without a wanted list the last a=6 wins.
TEST(GetKeys, SplitsAtAnySeparator) {
  ScratchFolder folder;
  std::string file = folder.write("conf", "a=1\n#b=2\n  c : \" 3 \" \nd\n==e=5\nf=\na=6\n");
  Hash all;
  EXPECT_EQ(VLIBFileGetKeys(file.c_str(), nullptr, all.address(), "=:"), 4);
  EXPECT_EQ(all.pairs(), (Pairs{{"a", "6"}, {"c", " 3 "}, {"e", "5"}, {"f", ""}}));

  VLIBSZLIST *wanted = PslVLIBSzListAlloc(512);
  VLIBSzListPush(&wanted, "a");
  VLIBSzListPush(&wanted, "d");
  VLIBSzListPush(&wanted, "f");
  Hash some({{"kept", "x"}});
  // With a list the first line of a key wins, so a stays 1. d has no separator and is never found.
  // The 3 is the hash size including kept.
  EXPECT_EQ(VLIBFileGetKeys(file.c_str(), wanted, some.address(), "="), 3);
  EXPECT_EQ(some.pairs(), (Pairs{{"kept", "x"}, {"a", "1"}, {"f", ""}}));
  VLIBSzListFree(wanted);

  // The hash `all` is reused here only to give the failing calls a target.
  EXPECT_EQ(VLIBFileGetKeys(folder.path("missing").c_str(), nullptr, all.address(), "="), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_OPEN);
  EXPECT_EQ(VLIBFileGetKeys(file.c_str(), nullptr, all.address(), nullptr), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
}

// A reader that went on past the last wanted key would block on the pipe, which has no end of file
// while a writer holds it open.
TEST(GetKeys, StopsReadingOnceEveryWantedKeyWasSeen) {
  ScratchFolder folder;
  std::string fifo = folder.path("conf");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Held open for writing, the pipe has no end: a reader that goes on past
  // the last wanted key waits until it is closed.
  int writer = open(fifo.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  const std::string lines = "a=1\nx=0\nb=2\n";
  ASSERT_EQ(write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  std::atomic<bool> returned{false};
  std::atomic<bool> closed{false};
  // Waits at most 200 × 10 ms = 2 s for the reader to return, then closes the writer. A reader
  // that overran is then freed by end of file and the test fails instead of hanging.
  std::thread closer([&] {
    for (int wait = 0; wait < 200 && !returned; ++wait) usleep(10000);
    closed = true;
    close(writer);
  });

  VLIBSZLIST *wanted = PslVLIBSzListAlloc(512);
  VLIBSzListPush(&wanted, "a");
  VLIBSzListPush(&wanted, "b");
  Hash hash;
  EXPECT_EQ(VLIBFileGetKeys(fifo.c_str(), wanted, hash.address(), "="), 2);
  // Read before returned is set: closed is true only if GetKeys came back because the closer ended
  // the pipe.
  bool stoppedAtTheLastWantedKey = !closed;
  returned = true;
  closer.join();
  VLIBSzListFree(wanted);
  EXPECT_TRUE(stoppedAtTheLastWantedKey);
  EXPECT_EQ(hash.pairs(), (Pairs{{"a", "1"}, {"b", "2"}}));
}

}  // namespace
