// The share store in a throwaway appliance root: shares written, dumped to
// the Samba configuration and read back by Samba's own testparm; hostile
// texts; the store kept in step across processes; a dump killed midway.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "store_body.h"
#include "testparm_report.h"
#include "velt/share.h"
#include "vlib/szlist.h"

namespace {

using approot::ApplianceRoot;

// Reserved sections as an administrator may have typed them, a share
// section that cannot be read (a comment line) and text before the first
// header.
const char kConf[] =
    "# written by hand\n"
    "[Global]\n"
    "   workgroup = VELTDOM\n"
    "\n"
    "\tsecurity = domain  \n"
    "\tidmap config * : range = 3000-7999\n"
    "[broken]\n"
    "\tpath=/volume1/broken\n"
    "# the line that makes it unreadable\n"
    "[printers]\n"
    "\tprintable = yes\n"
    "\tpath = /var/spool/samba\n"
    "[HOME]\n"
    "\tpath = /var/services/homes\n";

// What the dump writes for kConf alone: reserved sections first, trimmed
// and behind a tab, the unreadable section as it was.
const char kConfDumped[] =
    "[Global]\n"
    "\tworkgroup = VELTDOM\n"
    "\t\n"
    "\tsecurity = domain\n"
    "\tidmap config * : range = 3000-7999\n"
    "[HOME]\n"
    "\tpath = /var/services/homes\n"
    "[printers]\n"
    "\tprintable = yes\n"
    "\tpath = /var/spool/samba\n"
    "[broken]\n"
    "\tpath=/volume1/broken\n"
    "# the line that makes it unreadable\n";

struct ShareText {
  const char *name, *comment, *path, *invalidUsers, *writeList, *readList;
  int fType, browseable, ftpFlags;
};

VELTSHARE Record(const ShareText &t) {
  VELTSHARE share{};
  share.szName = const_cast<char *>(t.name);
  share.szComment = const_cast<char *>(t.comment);
  share.szPath = const_cast<char *>(t.path);
  share.szInvalidUsers = const_cast<char *>(t.invalidUsers);
  share.szWriteList = const_cast<char *>(t.writeList);
  share.szReadList = const_cast<char *>(t.readList);
  share.fType = t.fType;
  share.browseable = t.browseable;
  share.ftpFlags = t.ftpFlags;
  return share;
}

// Users of the generated user files, one with a blank, one not ASCII.
const ShareText kShares[] = {
    {"public", "Everybody's", "/volume1/public", "", "", "", 2, 1, 0},
    {"M\xC3\xBCller Daten", "Das ist \"gut\" 100%", "/volume1/m\xC3\xBCller daten", "guest",
     "anna maria0004,m\xC3\xBCller0001", "admin", 1, 0, 5},
    {"usbshare1", "", "/volumeUSB1/usbshare", "", "", "", 4, 1, 2},
};

// The section the dump writes for kShares[1].
const char kMullerSection[] =
    "[M\xC3\xBCller Daten]\n"
    "\tinvalid users=nobody,guest,nobody\n"
    "\tvalid users=nobody,@V,nobody\n"
    "\tcomment=\"Das ist \"gut\" 100%\"\n"
    "\tpath=/volume1/m\xC3\xBCller daten\n"
    "\tguest ok=yes\n"
    "\tbrowseable=no\n"
    "\tftp disable list=yes\n"
    "\tftp disable modify=no\n"
    "\tftp disable download=yes\n"
    "\tread list=nobody,admin,nobody\n"
    "\twrite list=nobody,\"anna maria0004\",m\xC3\xBCller0001,nobody\n"
    "\twriteable=no\n";

class ShareStore : public testing::Test {
 protected:
  void SetUp() override {
    files_ = userfixture::Generate(12, 2, false);
    files_.smbConf = kConf;
    InstallUserFiles(root_, files_);
  }
  void ExpectBody(const std::function<int()> &body) {
    auto result = root_.runBody(body);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  }
  std::string Conf() { return root_.readFile("/usr/velt/etc/smb.conf"); }

  TestparmReport RunTestparm() { return ::RunTestparm(root_); }

  ApplianceRoot root_;
  userfixture::Files files_;
};

TEST_F(ShareStore, DumpWritesReservedAndKeptSectionsThenSharesAndSambaReadsThemAsWritten) {
  ExpectBody([] {
    VELTSHAREDB *handle = VELTShareDBOpen();
    STORE_CHECK(handle != nullptr);
    for (const ShareText &text : kShares) {
      VELTSHARE share = Record(text);
      STORE_CHECK(VELTShareDBSet(handle, nullptr, &share) == 0);
    }
    STORE_CHECK(VELTShareDBDump(handle) == 0);
    STORE_CHECK(VELTShareDBCheckAndRebuild(&handle) == 0);  // the dump recorded the file it wrote
    VELTShareDBClose(handle);
    return 0;
  });
  std::string conf = Conf();
  ASSERT_EQ(conf.rfind(kConfDumped, 0), 0u) << conf;
  // Shares follow in the order of their upper-cased names.
  size_t muller = conf.find("[M\xC3\xBCller Daten]"), pub = conf.find("[public]"), usb = conf.find("[usbshare1]");
  ASSERT_NE(muller, std::string::npos);
  EXPECT_LT(muller, pub);
  EXPECT_LT(pub, usb);
  // "valid users" holds the read and write lists in the hash's order.
  std::string section = conf.substr(muller, pub - muller);
  std::string expected = kMullerSection;
  size_t valid = section.find("\tvalid users=");
  ASSERT_NE(valid, std::string::npos);
  size_t validEnd = section.find('\n', valid);
  std::string validLine = section.substr(valid, validEnd - valid);
  for (const char *name : {"admin", "\"anna maria0004\"", "m\xC3\xBCller0001"})
    EXPECT_NE(validLine.find(std::string(",") + name + ","), std::string::npos) << validLine;
  section.replace(valid, validEnd - valid, "\tvalid users=nobody,@V,nobody");
  EXPECT_EQ(section, expected);
  EXPECT_NE(
      conf.find("[public]\n\tinvalid users=nobody,nobody\n\tvalid users=nobody,nobody\n\tcomment=\"Everybody's\"\n"
                "\tpath=/volume1/public\n\tguest ok=yes\n"),
      std::string::npos);
  EXPECT_FALSE(root_.exists("/usr/velt/etc/smb.conf.tmp"));

  TestparmReport parsed = RunTestparm();
  ASSERT_EQ(parsed.status, 0) << parsed.output;
  EXPECT_TRUE(parsed.warnings.empty()) << parsed.warnings.front();
  const char *const shown[] = {
      "[M\xC3\xBCller Daten]",
      "\tpath = /volume1/m\xC3\xBCller daten\n",
      "\twrite list = nobody \"anna maria0004\" m\xC3\xBCller0001 nobody\n",
      "\tread list = nobody admin nobody\n",
      "\tinvalid users = nobody guest nobody\n",
      "\tbrowseable = No\n",
      "[public]",
      "\tpath = /volume1/public\n",
      "\tread only = No\n",
      "[usbshare1]",
      "\tpath = /volumeUSB1/usbshare\n",
      "[broken]",
      "\tpath = /volume1/broken\n",
  };
  for (const char *text : shown)
    EXPECT_NE(parsed.output.find(text), std::string::npos) << text << "\n" << parsed.output;
}

// Names, comments and paths that could end a line or a section, or be read
// as more than one name: refused, or stored so that no other line changes.
TEST_F(ShareStore, HostileTextsAreRefusedOrChangeNoOtherLine) {
  std::string sixteen, thirtyTwo, thirtyThree;
  for (int i = 0; i < 16; ++i) sixteen += "\xE6\x97\xA5";
  for (int i = 0; i < 32; ++i) thirtyTwo += "\xC3\xA9";
  thirtyThree = thirtyTwo + "e";
  struct Case {
    std::string name, comment, path, list;
    int code;  // 0: stored
  };
  const std::vector<Case> cases = {
      {"quote\"d", "", "/v/a", "", VLIB_ERR_BAD_SHARE},
      {"new\nline", "", "/v/a", "", VLIB_ERR_BAD_PARAMETER},
      {"co:lon", "", "/v/a", "", VLIB_ERR_BAD_SHARE},
      {"com,ma", "", "/v/a", "", VLIB_ERR_BAD_SHARE},
      {"[open", "", "/v/a", "", VLIB_ERR_BAD_SHARE},
      {"close]", "", "/v/a", "", VLIB_ERR_BAD_SHARE},
      {"per%cent", "", "/v/a", "", VLIB_ERR_BAD_SHARE},
      {"back\\slash", "", "/v/a", "", VLIB_ERR_BAD_SHARE},
      {" blank", "", "/v/a", "", VLIB_ERR_BAD_SHARE},
      {thirtyThree, "", "/v/a", "", VLIB_ERR_BAD_SHARE},
      {"\xFF\xFE", "", "/v/a", "", VLIB_ERR_BAD_SHARE},
      {"in ner", "", "/v/a", "", 0},
      {sixteen, "", "/v/a", "", 0},
      {thirtyTwo, "", "/v/a", "", 0},
      {"c1", "\"quoted\" [x] a:b, c%d \\e", "/v/a", "", 0},
      {"c2", "line\n[global]\nguest ok=yes", "/v/a", "", VLIB_ERR_BAD_PARAMETER},
      {"c3", "cr\rhere", "/v/a", "", VLIB_ERR_BAD_PARAMETER},
      {"p1", "", "/v/with blank/%U/[x]", "", 0},
      {"p2", "", "/v/a\nguest ok=yes", "", VLIB_ERR_BAD_PARAMETER},
      {"p3", "", "/v/ends\\", "", VLIB_ERR_BAD_PATH},
      {"p4", "", "relative", "", VLIB_ERR_BAD_PATH},
      // Samba trims a value and cuts each run of white space to its first
      // character: such a path would name another folder.
      {"p5", "", "/volume1/s8 ", "", VLIB_ERR_BAD_PATH},
      {"p6", "", "/volume1/my  share", "", VLIB_ERR_BAD_PATH},
      {"p7", "", " /volume1/lead", "", VLIB_ERR_BAD_PATH},
      {"p8", "", "/volume1/tab\t", "", VLIB_ERR_BAD_PATH},
      {"p9", "", "/volume1/a \tb", "", VLIB_ERR_BAD_PATH},
      {"p10", "", "/volume1/a\t\tb", "", VLIB_ERR_BAD_PATH},
      {"p11", "", "/volume1/one\ttab", "", 0},
      {"l1", "", "/v/a", "admin\nguest ok=yes", VLIB_ERR_BAD_PARAMETER},
      {"l2", "", "/v/a", "anna maria0004,@sales team", 0},
  };
  ExpectBody([] {
    VELTSHAREDB *handle = VELTShareDBOpen();
    STORE_CHECK(handle != nullptr);
    VELTSHARE share = Record(kShares[0]);
    STORE_CHECK(VELTShareDBSet(handle, nullptr, &share) == 0);
    STORE_CHECK(VELTShareDBDump(handle) == 0);
    VELTShareDBClose(handle);
    return 0;
  });
  const std::string before = Conf();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    root_.writeFile("/usr/velt/etc/smb.conf", before);
    ExpectBody([&c] {
      VELTSHAREDB *handle = VELTShareDBOpen();
      STORE_CHECK(handle != nullptr);
      ShareText text{c.name.c_str(), c.comment.c_str(), c.path.c_str(), "", c.list.c_str(), "", 2, 1, 0};
      VELTSHARE share = Record(text);
      VLIBErrSetCode(0);
      int set = VELTShareDBSet(handle, nullptr, &share);
      STORE_CHECK(set == (c.code == 0 ? 0 : -1));
      STORE_CHECK(c.code == 0 || VLIBErrGet() == c.code);
      STORE_CHECK(VELTShareDBDump(handle) == 0);
      VELTShareDBClose(handle);
      return 0;
    });
    std::string after = Conf();
    if (c.code != 0) {
      EXPECT_EQ(after, before);
      continue;
    }
    // The new section is one block of 13 lines; the rest is as before.
    std::string header = "[" + c.name + "]\n";
    size_t start = after.find(header);
    ASSERT_NE(start, std::string::npos) << after;
    size_t end = start;
    for (int line = 0; line < 13; ++line) end = after.find('\n', end) + 1;
    EXPECT_EQ(after.substr(0, start) + after.substr(end), before);
    TestparmReport parsed = RunTestparm();
    EXPECT_EQ(parsed.status, 0);
    EXPECT_TRUE(parsed.warnings.empty()) << parsed.warnings.front();
    EXPECT_NE(parsed.output.find(header.substr(0, header.size() - 1)), std::string::npos) << parsed.output;
    EXPECT_NE(parsed.output.find("\tpath = " + c.path + "\n"), std::string::npos) << parsed.output;
    if (c.name == "l2") {
      EXPECT_NE(parsed.output.find("write list = nobody \"anna maria0004\" \"@sales team\" nobody"), std::string::npos)
          << parsed.output;
    }
  }
}

TEST_F(ShareStore, RecordsAreSetRenamedAndDeletedByTheirUpperCasedNames) {
  ExpectBody([] {
    VELTSHAREDB *handle = VELTShareDBOpen();
    STORE_CHECK(handle != nullptr);
    ShareText a{"a", "", "/v/a", "", "", "", 2, 1, 0}, b{"b", "", "/v/b", "", "", "", 2, 1, 0};
    VELTSHARE shareA = Record(a), shareB = Record(b);
    STORE_CHECK(VELTShareDBSet(handle, nullptr, &shareA) == 0);
    STORE_CHECK(VELTShareDBSet(handle, nullptr, &shareB) == 0);
    // The same name in another case is the same share.
    ShareText upper{"A", "", "/v/x", "", "", "", 2, 1, 0};
    VELTSHARE shareUpper = Record(upper);
    STORE_CHECK(VELTShareDBSet(handle, nullptr, &shareUpper) == -1 && VLIBErrGet() == VLIB_ERR_SHARE_EXISTS);
    // A rename onto another share is refused and leaves both.
    ShareText renamed{"B", "", "/v/a", "", "", "", 2, 1, 0};
    VELTSHARE shareRenamed = Record(renamed);
    STORE_CHECK(VELTShareDBSet(handle, "a", &shareRenamed) == -1 && VLIBErrGet() == VLIB_ERR_SHARE_EXISTS);
    char name[64];
    STORE_CHECK(VELTShareDBCheckExists(handle, "A", 1, name, sizeof name) == 1 && strcmp(name, "a") == 0);
    STORE_CHECK(VELTShareDBCheckExists(handle, "B", 1, name, sizeof name) == 1 && strcmp(name, "b") == 0);
    STORE_CHECK(VELTShareDBCheckExists(handle, "B", 1, name, 1) == 0);  // does not fit
    // A rename to a free name moves the record; a rewrite in another case keeps the key.
    ShareText moved{"c", "", "/v/c", "", "", "", 1, 1, 0}, respelled{"C", "", "/v/c", "", "", "", 1, 1, 0};
    VELTSHARE shareMoved = Record(moved), shareRespelled = Record(respelled);
    STORE_CHECK(VELTShareDBSet(handle, "a", &shareMoved) == 0);
    STORE_CHECK(VELTShareDBCheckExists(handle, "A", 1, nullptr, 0) == 0 && VLIBErrGet() == VLIB_ERR_SHARE_NOT_FOUND);
    STORE_CHECK(VELTShareDBSet(handle, "c", &shareRespelled) == 0);
    STORE_CHECK(VELTShareDBCheckExists(handle, "C", 1, name, sizeof name) == 1 && strcmp(name, "C") == 0);
    STORE_CHECK(VELTShareDBDelete(handle, "c") == 0);
    STORE_CHECK(VELTShareDBDelete(handle, "c") == -1 && VLIBErrGet() == VLIB_ERR_NOT_FOUND);
    // The cursor walks the shares in key order and passes over every "#" key.
    VELTSHARE *walked = nullptr;
    STORE_CHECK(VELTShareDBCursorGet(handle, &walked) == 0 && strcmp(walked->szName, "b") == 0);
    STORE_CHECK(VELTShareDBCursorGet(handle, &walked) == -1 && VLIBErrGet() == VLIB_ERR_END_OF_RECORDS);
    VELTShareFree(walked);
    STORE_CHECK(VELTShareDBDump(handle) == 0);
    VELTShareDBClose(handle);
    return 0;
  });
  std::string conf = Conf();
  EXPECT_EQ(conf.find("[a]"), std::string::npos);
  EXPECT_NE(conf.find("[b]\n"), std::string::npos);
}

TEST_F(ShareStore, EnumerationListsTheSharesOfTheMasksKinds) {
  ExpectBody([] {
    VELTSHAREDB *handle = VELTShareDBOpen();
    STORE_CHECK(handle != nullptr);
    for (const char *name : {"data", "usbshare", "usbshare2", "satashare", "SataBackup", "usbbackup"}) {
      ShareText text{name, "", "/v/x", "", "", "", 2, 1, 0};
      VELTSHARE share = Record(text);
      STORE_CHECK(VELTShareDBSet(handle, nullptr, &share) == 0);
    }
    STORE_CHECK(VELTShareDBDump(handle) == 0);
    VELTShareDBClose(handle);
    const struct {
      int mask;
      const char *names;
    } cases[] = {{1, "data,SataBackup"},
                 {2, "usbbackup,usbshare,usbshare2"},
                 {4, "satashare"},
                 {6, "satashare,usbbackup,usbshare,usbshare2"},
                 {7, "data,SataBackup,satashare,usbbackup,usbshare,usbshare2"}};
    for (const auto &c : cases) {
      VLIBSZLIST *list = PslVLIBSzListAlloc(VLIB_SZLIST_MIN_SIZE);
      int count = VELTShareEnum(&list, c.mask);
      std::string names;
      for (int i = 0; i < list->count; ++i) names += (i ? "," : "") + std::string(SzVLIBSzListGet(list, i));
      int listed = list->count;
      VLIBSzListFree(list);
      if (count != listed || names != c.names) {
        fprintf(stderr, "mask %d: %d [%s]\n", c.mask, count, names.c_str());
        return 1;
      }
    }
    VLIBSZLIST *list = PslVLIBSzListAlloc(VLIB_SZLIST_MIN_SIZE);
    STORE_CHECK(VELTShareEnum(&list, 8) == -1 && VLIBErrGet() == VLIB_ERR_BAD_PARAMETER);
    VLIBSzListFree(list);
    return 0;
  });
}

// A file dumped, rebuilt into a fresh store and dumped again comes back the
// same; a file rewritten behind the store's back is rebuilt, and the
// process that holds the replaced store reopens. The root has no group
// files, so no share's lists can be checked: every share section is kept
// and written back as it was read, in file order.
TEST_F(ShareStore, RebuildFromTheDumpedFileGivesTheSameFileAndHoldersReopen) {
  ExpectBody([] {
    VELTSHAREDB *handle = VELTShareDBOpen();
    STORE_CHECK(handle != nullptr);
    for (const ShareText &text : kShares) {
      VELTSHARE share = Record(text);
      STORE_CHECK(VELTShareDBSet(handle, nullptr, &share) == 0);
    }
    STORE_CHECK(VELTShareDBDump(handle) == 0);
    VELTShareDBClose(handle);
    return 0;
  });
  const std::string dumped = Conf();
  ExpectBody([] {
    VELTSHAREDB *held = VELTShareDBOpen();
    STORE_CHECK(held != nullptr);
    pid_t writer = fork();
    if (writer == 0) {
      // Another program appends a section and the next open rebuilds.
      FILE *conf = fopen("/usr/velt/etc/smb.conf", "a");
      fputs("[late]\n\tpath = /volume1/late\n\tguest ok = yes\n\twriteable = no\n", conf);
      fclose(conf);
      struct utimbuf later {
        2000000000, 2000000000
      };
      utime("/usr/velt/etc/smb.conf", &later);
      VELTSHAREDB *other = VELTShareDBOpen();
      bool rebuilt = other != nullptr && VELTShareDBDump(other) == 0;
      VELTShareDBClose(other);
      _exit(rebuilt ? 0 : 1);
    }
    int status = 0;
    STORE_CHECK(waitpid(writer, &status, 0) == writer && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    STORE_CHECK(VELTShareDBCheckAndRebuild(&held) == 1);  // the deprecated store is left
    STORE_CHECK(VELTShareDBCheckAndRebuild(&held) == 0);
    VELTShareDBClose(held);
    return 0;
  });
  std::string again = Conf();
  EXPECT_EQ(again.substr(0, dumped.size()), dumped);
  EXPECT_EQ(again.substr(dumped.size()), "[late]\n\tpath = /volume1/late\n\tguest ok = yes\n\twriteable = no\n")
      << again;
  EXPECT_FALSE(root_.exists("/tmp/.db.veltshare.tmp"));
}

// A rebuild killed while Berkeley DB created the new file leaves the file
// and the name the library creates it under ("__db." before the file's
// name). The next rebuild is not held up by them: the library would wait on
// that name a second a try, for a hundred tries, and then fail.
TEST_F(ShareStore, RebuildAfterAKilledRebuildIsNotHeldUpByItsLeftovers) {
  root_.writeFile("/tmp/.db.veltshare.tmp", "");
  root_.writeFile("/tmp/__db..db.veltshare.tmp", "");
  approot::RunOptions options;
  options.timeoutSeconds = 20;
  auto result = root_.runBody(
      [] {
        VELTSHAREDB *handle = VELTShareDBOpen();
        STORE_CHECK(handle != nullptr);
        VELTShareDBClose(handle);
        return 0;
      },
      options);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  EXPECT_TRUE(root_.exists("/tmp/.db.veltshare.0957"));
  EXPECT_FALSE(root_.exists("/tmp/__db..db.veltshare.tmp"));
  EXPECT_FALSE(root_.exists("/tmp/.db.veltshare.tmp"));
}

}  // namespace
