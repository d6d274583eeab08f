// The FTP chroot list and the connection deny file, edited inside a
// throwaway appliance root; the deny file is then judged by tcpdmatch, the
// TCP wrappers' own checker.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "approot/appliance_root.h"
#include "velt/ftp.h"
#include "vlib/error.h"
#include "vlib/szlist.h"

namespace {

using approot::ApplianceRoot;

// Path of the chroot list as seen inside the appliance root; the tests hand it to ApplianceRoot's
// file helpers and compare its contents.
constexpr const char *kList = "/usr/velt/etc/ftpchroot.conf";

// Builds a list from texts in order, for a body to hand to the FTP calls. VLIBSzListPush takes the
// list's address, so the pointer returned is the one left after the last push.
VLIBSZLIST *List(const std::vector<std::string> &texts) {
  VLIBSZLIST *list = PslVLIBSzListAlloc(VLIB_SZLIST_MIN_SIZE);
  for (const std::string &text : texts) VLIBSzListPush(&list, text.c_str());
  return list;
}

// Joins the entries with commas and no trailing comma, e.g. {"zed", "amy"} gives "zed,amy" and an
// empty list gives "". Bodies print this so the parent can compare the caller's list through
// standard output.
std::string Joined(const VLIBSZLIST *list) {
  std::string joined;
  for (int i = 0; i < list->count; ++i) joined += std::string(i ? "," : "") + SzVLIBSzListGet(list, i);
  return joined;
}

// One add scenario. result is the body's exit status (0 when the add returned 0, else 1), not the
// add's own return value. In every case a name already in the file, in any case, is missing from
// both after and callerList.
struct AddCase {
  const char *name;
  const char *before;  // nullptr: no list
  std::vector<std::string> added;
  int result;
  const char *after;       // nullptr: no list
  const char *callerList;  // what the caller's list holds afterwards
};

// Lets gtest show a failing parameter by its name rather than as raw bytes.
void PrintTo(const AddCase &param, std::ostream *out) { *out << param.name; }

class ChrootAdd : public testing::TestWithParam<AddCase> {};

// The add runs in the root's body process. The file is checked in every case, but the caller's
// list is checked only on success, because failing cases give "" there without it being compared.
TEST_P(ChrootAdd, AddsOnlyNewNames) {
  ApplianceRoot root;
  root.makeFolder("/usr/velt/etc");
  const AddCase &param = GetParam();
  // A null before leaves the list absent, which tests that the add creates it.
  if (param.before != nullptr) root.writeFile(kList, param.before, 0640);
  auto result = root.runBody([&param] {
    VLIBSZLIST *names = List(param.added);
    int added = VELTFTPAddChrootUser(&names);
    std::printf("%s", Joined(names).c_str());
    // Flushed here because text still in stdio's buffer would not reach standardOutput when the
    // body ends.
    std::fflush(stdout);
    // Folds any non-zero return into 1, so the status compared does not depend on which failure
    // value the add returns.
    return added == 0 ? 0 : 1;
  });
  EXPECT_EQ(result.exitStatus, param.result);
  EXPECT_EQ(root.readFileIfExists(kList).value_or("<none>"), param.after ? param.after : "<none>");
  if (param.result == 0) {
    EXPECT_EQ(result.standardOutput, param.callerList);
  }
}

// Take KnownNameAnyCaseStays: the file holds "alice", and "Alice" and "bob" are added. "Alice"
// matches ignoring case and is dropped, so the file becomes "alice\nbob\n" and the caller's list
// "bob". Comment lines and blank lines do not survive a rewrite, and a last line without a break
// gains one. A name that is empty, starts with "#", or holds a newline or carriage return fails
// and leaves the file unchanged.
INSTANTIATE_TEST_SUITE_P(
    Lists, ChrootAdd,
    testing::Values(AddCase{"KnownNameAnyCaseStays", "alice\n", {"Alice", "bob"}, 0, "alice\nbob\n", "bob"},
                    AddCase{"MissingListIsCreatedInOrder", nullptr, {"zed", "amy"}, 0, "zed\namy\n", "zed,amy"},
                    AddCase{
                        "CommentsAndBlankLinesGo", "# users\n\nalice\n\n# end\n", {"bob"}, 0, "alice\nbob\n", "bob"},
                    AddCase{"LastLineWithoutBreak", "alice\ncarol", {"dave"}, 0, "alice\ncarol\ndave\n", "dave"},
                    AddCase{"DomainName", "alice\n", {"DOM\\joe"}, 0, "alice\nDOM\\joe\n", "DOM\\joe"},
                    AddCase{"NameWithNewline", "alice\n", {"bob\nmallory"}, 1, "alice\n", ""},
                    AddCase{"NameStartingWithHash", "alice\n", {"#bob"}, 1, "alice\n", ""},
                    AddCase{"EmptyName", "alice\n", {""}, 1, "alice\n", ""},
                    AddCase{"CarriageReturn", "alice\n", {"bob\r"}, 1, "alice\n", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// A rewrite keeps the list's 0600 mode, and a null list pointer returns -1.
TEST(ChrootAdd, KeepsTheListsModeAndRefusesAnUnreadableList) {
  ApplianceRoot root;
  root.makeFolder("/usr/velt/etc");
  root.writeFile(kList, "alice\n", 0600);
  auto result = root.runBody([] {
    VLIBSZLIST *names = List({"bob"});
    // && short-circuits, so the null call runs only after the add has succeeded.
    return VELTFTPAddChrootUser(&names) == 0 && VELTFTPAddChrootUser(nullptr) == -1 ? 0 : 1;
  });
  EXPECT_EQ(result.exitStatus, 0);
  struct stat status {};
  ASSERT_EQ(stat(root.hostPath(kList).c_str(), &status), 0);
  // Masking with 07777 keeps the permission bits plus setuid, setgid and sticky, and drops the
  // file-type bits.
  EXPECT_EQ(status.st_mode & 07777, 0600u);

  // A list that cannot be read (here: a folder) is neither replaced nor
  // recreated.
  ApplianceRoot other;
  // With the list path made a folder, both add and delete return -1, and afterwards the path must
  // still be a folder.
  other.makeFolder(kList);
  auto refused = other.runBody([] {
    VLIBSZLIST *names = List({"bob"});
    return VELTFTPAddChrootUser(&names) == -1 && VELTFTPDeleteChrootUser(names) == -1 ? 0 : 1;
  });
  EXPECT_EQ(refused.exitStatus, 0);
  EXPECT_TRUE(std::filesystem::is_directory(other.hostPath(kList)));
}

// One delete scenario. A null after means the list must still be absent after the delete.
struct DeleteCase {
  const char *name;
  const char *before;
  std::vector<std::string> deleted;
  const char *after;
};

void PrintTo(const DeleteCase &param, std::ostream *out) { *out << param.name; }

class ChrootDelete : public testing::TestWithParam<DeleteCase> {};

// The body's exit status is the delete's return value, which must be 0 in every case, including a
// missing list.
TEST_P(ChrootDelete, DropsTheNamesAnyCase) {
  ApplianceRoot root;
  root.makeFolder("/usr/velt/etc");
  const DeleteCase &param = GetParam();
  if (param.before != nullptr) root.writeFile(kList, param.before);
  auto result = root.runBody([&param] {
    VLIBSZLIST *names = List(param.deleted);
    return VELTFTPDeleteChrootUser(names);
  });
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(root.readFileIfExists(kList).value_or("<none>"), param.after ? param.after : "<none>");
}

// In OneOfThree, "bob" removes "Bob" ignoring case, and "carol", which had no break, comes back
// with one. In CommentsGo, deleting an absent name still rewrites the file without its comments
// and blanks. In MissingList no file is created.
INSTANTIATE_TEST_SUITE_P(Lists, ChrootDelete,
                         testing::Values(DeleteCase{"OneOfThree", "alice\nBob\ncarol", {"bob"}, "alice\ncarol\n"},
                                         DeleteCase{"CommentsGo", "# users\nalice\n\n", {"x"}, "alice\n"},
                                         DeleteCase{"MissingList", nullptr, {"alice"}, nullptr}),
                         [](const auto &info) { return std::string(info.param.name); });

// veltinfo is the text written to "/etc/veltinfo.conf"; listed is the expected comma-joined
// result.
struct EnumCase {
  const char *name;
  const char *veltinfo;
  const char *listed;
};

void PrintTo(const EnumCase &param, std::ostream *out) { *out << param.name; }

class ChrootEnum : public testing::TestWithParam<EnumCase> {};

// The list holds a comment, a blank line, mixed-case local names, a domain name and a last line
// without a break. Local names come out in case-insensitive order (Alice, bob, carol). "DOM\joe"
// follows them only when enableduserhome is "YES" (the value is matched in any case); unset
// behaves like "no".
TEST_P(ChrootEnum, LocalNamesSortedThenDomainNames) {
  ApplianceRoot root;
  root.makeFolder("/usr/velt/etc");
  root.writeFile(kList, "# users\ncarol\nDOM\\joe\nAlice\n\nbob");
  root.writeFile("/etc/veltinfo.conf", GetParam().veltinfo);
  auto result = root.runBody([] {
    VLIBSZLIST *names = List({});
    int count = VELTFTPEnumChrootUser(&names);
    std::printf("%s", Joined(names).c_str());
    std::fflush(stdout);
    // The count becomes the exit status, which leaves room only for counts up to 255.
    return count;
  });
  EXPECT_EQ(result.standardOutput, GetParam().listed);
  // The expected count is the commas plus one, e.g. "Alice,bob,carol" has 2 commas and so 3 names.
  EXPECT_EQ(
      result.exitStatus,
      static_cast<int>(std::count(GetParam().listed, GetParam().listed + std::strlen(GetParam().listed), ',') + 1));
}

INSTANTIATE_TEST_SUITE_P(Settings, ChrootEnum,
                         testing::Values(EnumCase{"HomesOff", "enableduserhome=\"no\"\n", "Alice,bob,carol"},
                                         EnumCase{"HomesUnset", "", "Alice,bob,carol"},
                                         EnumCase{"HomesOn", "enableduserhome=\"YES\"\n", "Alice,bob,carol,DOM\\joe"}),
                         [](const auto &info) { return std::string(info.param.name); });

// With no list file, enumeration returns 0 names; a null list pointer returns -1.
TEST(ChrootEnum, MissingListIsEmpty) {
  ApplianceRoot root;
  auto result = root.runBody([] {
    VLIBSZLIST *names = List({});
    return VELTFTPEnumChrootUser(&names) == 0 && VELTFTPEnumChrootUser(nullptr) == -1 ? 0 : 1;
  });
  EXPECT_EQ(result.exitStatus, 0);
}

constexpr const char *kHostsDeny =
    "# /etc/hosts.deny\n"
    "vsftpd: 192.168.1.5\n"
    "ALL: 10.0.0.255\n"
    "sshd:127.0.0.1\n"
    "# x: 1.2.3.4\n"
    "vsftpd : 192.168.1.5 \n"
    "vsftpd: 192.168.1.6\n";

// What tcpdmatch says of a connection from client to the FTP daemon under
// the root's "/etc/hosts.deny": "granted" or "denied".
std::string TcpdVerdict(ApplianceRoot &root, const std::string &client) {
  approot::RunOptions options;
  // tcpdmatch's -d option reads hosts.allow and hosts.deny from the current folder, so the run
  // starts in the root's "/etc".
  options.workingFolder = "/etc";
  auto result = root.run({"/usr/sbin/tcpdmatch", "-d", "vsftpd", client}, options);
  // Matches the spacing of tcpdmatch's "access:" line; any other output is returned whole for the
  // failure message.
  if (result.standardOutput.find("access:   granted") != std::string::npos) return "granted";
  if (result.standardOutput.find("access:   denied") != std::string::npos) return "denied";
  return "unknown: " + result.standardOutput + result.standardError;
}

TEST(HostsDeny, RemovesEveryLineOfTheAddressAndTcpdAgrees) {
  ApplianceRoot root;
  root.writeFile("/etc/hosts.deny", kHostsDeny);
  root.installProgram("/usr/sbin/tcpdmatch", "/usr/sbin/tcpdmatch");
  // Checked before the edit, so that a later "granted" shows the edit is what changed the verdict.
  ASSERT_EQ(TcpdVerdict(root, "192.168.1.5"), "denied");
  auto result = root.runBody([] {
    VLIBSZLIST *addresses = List({"192.168.1.5", "172.16.0.1"});
    return ConnSecurityDenyIPDelete(addresses);
  });
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(root.readFile("/etc/hosts.deny"),
            "# /etc/hosts.deny\nALL: 10.0.0.255\nsshd:127.0.0.1\n# x: 1.2.3.4\nvsftpd: 192.168.1.6\n");
  EXPECT_EQ(TcpdVerdict(root, "192.168.1.5"), "granted");
  // The neighbouring address and the ALL line must still deny after the delete.
  EXPECT_EQ(TcpdVerdict(root, "192.168.1.6"), "denied");
  EXPECT_EQ(TcpdVerdict(root, "10.0.0.255"), "denied");
}

// Only dotted host addresses of the deny lines are listed, each as often as
// it is denied: a broadcast, loopback or comment line is no host to unblock.
TEST(HostsDeny, ListsTheHostAddressesItDenies) {
  ApplianceRoot root;
  root.writeFile("/etc/hosts.deny", kHostsDeny);
  auto result = root.runBody([] {
    VLIBSZLIST *addresses = List({});
    int count = ConnSecurityDenyIPEnum(&addresses);
    // Count and list go on one line, so one comparison checks both.
    std::printf("%d %s", count, Joined(addresses).c_str());
    std::fflush(stdout);  // the body ends with _exit
    VLIBSzListFree(addresses);
    return 0;
  });
  ASSERT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput, "3 192.168.1.5,192.168.1.5,192.168.1.6");
}

TEST(HostsDeny, AbsentAddressLeavesTheFileAlone) {
  ApplianceRoot root;
  root.writeFile("/etc/hosts.deny", kHostsDeny);
  // An absent address returns 0 and leaves the file byte for byte unchanged. A null list returns
  // -1 with VLIB_ERR_BAD_PARAMETER.
  auto result = root.runBody([] {
    VLIBSZLIST *addresses = List({"192.168.1.7"});
    return ConnSecurityDenyIPDelete(addresses) == 0 && ConnSecurityDenyIPDelete(nullptr) == -1 &&
                   VLIBErrGet() == VLIB_ERR_BAD_PARAMETER
               ? 0
               : 1;
  });
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(root.readFile("/etc/hosts.deny"), kHostsDeny);
}

TEST(HostsDeny, MissingFileIsAnError) {
  ApplianceRoot root;
  auto result = root.runBody([] {
    VLIBSZLIST *addresses = List({"192.168.1.7"});
    // A missing deny file is an open error, and the delete must not create the file.
    return ConnSecurityDenyIPDelete(addresses) == -1 && VLIBErrGet() == VLIB_ERR_OPEN ? 0 : 1;
  });
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_FALSE(root.exists("/etc/hosts.deny"));
}

}  // namespace
