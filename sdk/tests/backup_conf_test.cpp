// Backup sets read from and written to realistic section files inside a
// throwaway appliance root.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "approot/appliance_root.h"
#include "velt/backup.h"
#include "velt/share.h"
#include "vlib/error.h"

namespace {

using approot::ApplianceRoot;

// Two sets with keys this code does not know, a comment before the first
// header, a header with an empty name and a line without "=".
constexpr const char *kNetSets =
    "# network backup sets\n"
    "stray=\"before any set\"\n"
    "[daily]\n"
    "\tbkp_server=\"backup.example\"\n"
    "\tbkp_ip=\"10.0.0.9\"\n"
    "\tbkp_auth_user=\"rsyncer\"\n"
    "\tserver_pass=\"s3cret\"\n"
    "\tserver_type=\"12\"\n"
    "\tlast_bkp_status=\"-1\"\n"
    "\tcompress=\"yes\"\n"
    "\tno equals sign here\n"
    "\n"
    "[]\n"
    "\tbkp_server=\"lost\"\n"
    "[weekly]\n"
    "\tbkp_module=\"mod\"\n"
    "\tbkp_apps=\"photo\"\n"
    "\tssh=\"1yes\"\n"
    "\tincrbkp=\"on\"\n";

// The "usb copy" set reads back with dest_type 1 and "upper" with -1, so the dest_type text is
// matched by case; "upper" also shows that incrbkp "1" reads as 1.
constexpr const char *kLocalSets =
    "[usb copy]\n"
    "\tdest_type=\"usb\"\n"
    "\tdest_id=\"usb1\"\n"
    "\tbkp_shares=\"public,photo\"\n"
    "[upper]\n"
    "\tdest_type=\"USB\"\n"
    "\tincrbkp=\"1\"\n";

struct NetSets {
  int count = -1;
  std::vector<std::string> lines;
};

// Reads the network sets in the root and describes each in one line.
std::string DescribeNetSets(ApplianceRoot &root) {
  // The body's printed text comes back as standardOutput and its return value as exitStatus, which
  // is how every test here reads its result.
  auto result = root.runBody([] {
    void **records = nullptr;
    // The count is printed first, so a description is the number of sets followed by one
    // "|name:..." group per returned record.
    int count = VELTBackupConfGetAll(&records, BACKUP_TYPE_NETBKP);
    std::printf("%d", count);
    for (int i = 0; i < count; ++i) {
      auto *set = static_cast<VELTNETBKPCONF *>(records[i]);
      // Order is status, ssh, blockbkp, incrbkp, server_type, then the texts; the expected strings
      // show keys missing from the file as empty fields.
      std::printf("|%s:%d,%d,%d,%d,%d,%s,%s,%s,%s,%s,%s,%s,%s,%s", set->set_name, set->last_bkp_status, set->ssh,
                  set->blockbkp, set->incrbkp, set->server_type, set->bkp_server, set->bkp_ip, set->bkp_auth_user,
                  set->server_pass, set->last_bkp_time, set->bkp_module, set->server_pass2, set->bkp_shares,
                  set->bkp_apps);
    }
    VELTBackupConfFreeAll(records, count, BACKUP_TYPE_NETBKP);
    std::fflush(stdout);
    // A positive count with no array ends the body with 1, so the caller gets "exit 1" instead of
    // text.
    return records == nullptr && count > 0 ? 1 : 0;
  });
  // A failing body becomes "exit N" so the failure shows up in the compared string itself.
  return result.exitStatus == 0 ? result.standardOutput : "exit " + std::to_string(result.exitStatus);
}

// Traced from kNetSets: "daily" keeps server_type 12, and its unknown compress key and the line
// without "=" are dropped; "weekly" has ssh "1yes" read as 1, incrbkp "on" read as 0, server_type
// defaulting to 1 and last_bkp_status to -1; the stray key before any header belongs to no set.
TEST(BackupConfGetAll, ReadsNetworkSetsInFileOrder) {
  ApplianceRoot root;
  root.writeFile("/etc/veltnetbkp.conf", kNetSets, 0600);
  // The unnamed section is counted but not returned.
  EXPECT_EQ(DescribeNetSets(root),
            "2|daily:-1,0,0,0,12,backup.example,10.0.0.9,rsyncer,s3cret,,,,,"
            "|weekly:-1,1,0,0,1,,,,,,mod,,,photo");
}

TEST(BackupConfGetAll, MissingOrEmptyFileHasNoSets) {
  // nullptr stands for no file at all; the third text has a key but no header, so it also yields
  // no sets.
  for (const char *content : {static_cast<const char *>(nullptr), "", "# nothing\n\tkey=\"v\"\n"}) {
    ApplianceRoot root;
    if (content != nullptr) root.writeFile("/etc/veltnetbkp.conf", content, 0600);
    EXPECT_EQ(DescribeNetSets(root), "0");
  }
}

TEST(BackupConfGetAll, ReadsLocalSets) {
  ApplianceRoot root;
  root.writeFile("/etc/veltlocalbkp.conf", kLocalSets);
  auto result = root.runBody([] {
    void **records = nullptr;
    int count = VELTBackupConfGetAll(&records, 7);  // any kind but 0 is local
    for (int i = 0; i < count; ++i) {
      auto *set = static_cast<VELTLOCALBKPCONF *>(records[i]);
      std::printf("|%s:%d,%d,%s,%s,%s,%s,%s,%s", set->set_name, set->dest_type, set->incrbkp, set->dest_id,
                  set->dest_share, set->bkp_shares, set->bkp_apps, set->last_bkp_time, set->last_bkp_result);
    }
    VELTBackupConfFreeAll(records, count, BACKUP_TYPE_LOCALBKP);
    std::fflush(stdout);
    // The count is returned as the exit status, so the expected 2 is the number of local sets
    // read.
    return count;
  });
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.standardOutput, "|usb copy:1,0,usb1,,public,photo,,,|upper:-1,1,,,,,,");
}

TEST(BackupConfSectionCount, CountsHeaderLines) {
  ApplianceRoot root;
  root.writeFile("/etc/veltnetbkp.conf", kNetSets, 0600);
  root.writeFile("/etc/unreadable.conf", "[a]\n", 0000);
  root.makeFolder("/etc/folder.conf");
  auto result = root.runBody([] {
    // Header lines are counted including the unnamed "[]", giving 3 for kNetSets; a missing file
    // counts 0, while a null path or a folder gives -1.
    return VELTBackupConfSectionCount("/etc/veltnetbkp.conf") == 3 && VELTBackupConfSectionCount("/etc/none") == 0 &&
                   VELTBackupConfSectionCount(nullptr) == -1 && VELTBackupConfSectionCount("/etc/folder.conf") == -1
               ? 0
               : 1;
  });
  EXPECT_EQ(result.exitStatus, 0);
}

// Builds a set whose texts point at literals, hence const_cast; zero-initialising leaves every
// other text null. The password mixes a quote, semicolon, "$(...)" and "#" so the expected strings
// show such characters written and read back verbatim.
VELTNETBKPCONF NetSet(const char *name) {
  VELTNETBKPCONF set{};
  set.set_name = const_cast<char *>(name);
  set.last_bkp_status = -1;
  set.server_type = 12;
  set.bkp_server = const_cast<char *>("nas2.example");
  set.server_pass = const_cast<char *>("pa'ss;$(x) #1");
  return set;
}

TEST(NetBkpConfSetOne, NewSetCreatesTheFileOwnerOnly) {
  ApplianceRoot root;
  auto result = root.runBody([] {
    // With umask 0 the 0600 mode checked below can only come from the writer itself.
    umask(0);
    VELTNETBKPCONF set = NetSet("first");
    // A null old name asks for a new set, which here also creates the missing file.
    return VELTNetBkpConfSetOne(nullptr, &set);
  });
  ASSERT_EQ(result.exitStatus, 0);
  struct stat status {};
  ASSERT_EQ(stat(root.hostPath("/etc/veltnetbkp.conf").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(DescribeNetSets(root), "1|first:-1,0,0,0,12,nas2.example,,,pa'ss;$(x) #1,,,,,");
}

TEST(NetBkpConfSetOne, RewriteTightensAWideFile) {
  ApplianceRoot root;
  // The file starts world-readable; rewriting one set must leave it owner-only.
  root.writeFile("/etc/veltnetbkp.conf", kNetSets, 0644);
  auto result = root.runBody([] {
    VELTNETBKPCONF set = NetSet("daily");
    return VELTNetBkpConfSetOne("daily", &set);
  });
  ASSERT_EQ(result.exitStatus, 0);
  struct stat status {};
  ASSERT_EQ(stat(root.hostPath("/etc/veltnetbkp.conf").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
}

struct WriteCase {
  const char *name;
  const char *oldName;
  const char *newName;
  bool nullApps;
  int result;
  // Also the only case where a write is expected to be refused, for every case with result 1.
  const char *expectedSets;  // DescribeNetSets afterwards; nullptr: file unchanged
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const WriteCase &param, std::ostream *out) { *out << param.name; }

class NetBkpWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(NetBkpWrite, ChangesOnlyItsSet) {
  ApplianceRoot root;
  root.writeFile("/etc/veltnetbkp.conf", kNetSets, 0600);
  WriteCase param = GetParam();
  auto result = root.runBody([&param] {
    VELTNETBKPCONF set = NetSet(param.newName);
    // A null bkp_apps keeps the stored value, while an empty text clears it, as the first two
    // cases show.
    if (!param.nullApps) set.bkp_apps = const_cast<char *>("");
    // oldName selects the section to replace (null or unknown means a new set), newName becomes
    // its header.
    return VELTNetBkpConfSetOne(param.oldName, &set) == 0 ? 0 : 1;
  });
  EXPECT_EQ(result.exitStatus, param.result);
  if (param.expectedSets == nullptr) {
    EXPECT_EQ(root.readFile("/etc/veltnetbkp.conf"), kNetSets);
  } else {
    EXPECT_EQ(DescribeNetSets(root), param.expectedSets);
  }
}

// The reader keeps 195 bytes of a set's name.
const std::string kLongestName(195, 'n');
// What the file reads as after the 195-byte name is added as a third set after "daily" and
// "weekly".
const std::string kLongestNameSets =
    "3|daily:-1,0,0,0,12,backup.example,10.0.0.9,rsyncer,s3cret,,,,,"
    "|weekly:-1,1,0,0,1,,,,,,mod,,,photo|" +
    kLongestName + ":-1,0,0,0,12,nas2.example,,,pa'ss;$(x) #1,,,,,";
// One byte more than the reader keeps, so every write using it must be refused.
const std::string kTooLongName(196, 'n');

// Rewriting "weekly" sets its ssh to 0 and server_type to 12 from NetSet, but texts left null,
// such as bkp_module, keep their old values; renaming "daily" likewise keeps its bkp_ip and
// bkp_auth_user and its first place.
INSTANTIATE_TEST_SUITE_P(
    Sets, NetBkpWrite,
    testing::Values(WriteCase{"NullAppsKeepsTheOldValue", "weekly", "weekly", true, 0,
                              "2|daily:-1,0,0,0,12,backup.example,10.0.0.9,rsyncer,s3cret,,,,,"
                              "|weekly:-1,0,0,0,12,nas2.example,,,pa'ss;$(x) #1,,mod,,,photo"},
                    WriteCase{"EmptyAppsClearsIt", "weekly", "weekly", false, 0,
                              "2|daily:-1,0,0,0,12,backup.example,10.0.0.9,rsyncer,s3cret,,,,,"
                              "|weekly:-1,0,0,0,12,nas2.example,,,pa'ss;$(x) #1,,mod,,,"},
                    WriteCase{"RenameKeepsPlaceAndOtherKeys", "daily", "nightly", true, 0,
                              "2|nightly:-1,0,0,0,12,nas2.example,10.0.0.9,rsyncer,pa'ss;$(x) #1,,,,,"
                              "|weekly:-1,1,0,0,1,,,,,,mod,,,photo"},
                    WriteCase{
                        "UnknownOldNameIsANewSet", "gone", "monthly", true, 0,
                        "3|daily:-1,0,0,0,12,backup.example,10.0.0.9,rsyncer,s3cret,,,,,"
                        "|weekly:-1,1,0,0,1,,,,,,mod,,,photo|monthly:-1,0,0,0,12,nas2.example,,,pa'ss;$(x) #1,,,,,"},
                    WriteCase{"NewSetWithATakenName", nullptr, "weekly", true, 1, nullptr},
                    WriteCase{"RenameOntoAnotherSet", "daily", "weekly", true, 1, nullptr},
                    WriteCase{"NameWithANewline", nullptr, "x]\n[evil", true, 1, nullptr},
                    WriteCase{"NameWithBrackets", "daily", "a[b]", true, 1, nullptr},
                    WriteCase{"LongestNameReadsBack", nullptr, kLongestName.c_str(), true, 0, kLongestNameSets.c_str()},
                    WriteCase{"NewNameLongerThanTheReaderKeeps", nullptr, kTooLongName.c_str(), true, 1, nullptr},
                    WriteCase{"RenameLongerThanTheReaderKeeps", "daily", kTooLongName.c_str(), true, 1, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NetBkpConfSetOne, ValueWithALineBreakOrQuoteIsRefused) {
  ApplianceRoot root;
  root.writeFile("/etc/veltnetbkp.conf", kNetSets, 0600);
  auto result = root.runBody([] {
    VELTNETBKPCONF set = NetSet("daily");
    // A quote would end the quoted value early, a line break start a line.
    for (const char *password : {"x\n[evil]", "x\"", "x\r"}) {
      set.server_pass = const_cast<char *>(password);
      if (VELTNetBkpConfSetOne("daily", &set) != -1) return 1;
    }
    // A missing set is refused before any file work.
    return VELTNetBkpConfSetOne(nullptr, nullptr) == -1 ? 0 : 1;
  });
  EXPECT_EQ(result.exitStatus, 0);
  // After four refused writes the file must still be byte for byte the original.
  EXPECT_EQ(root.readFile("/etc/veltnetbkp.conf"), kNetSets);
}

TEST(NetBkpConfSetOne, KeepsKeysItDoesNotKnow) {
  ApplianceRoot root;
  root.writeFile("/etc/veltnetbkp.conf", kNetSets, 0600);
  auto result = root.runBody([] {
    VELTNETBKPCONF set = NetSet("daily");
    return VELTNetBkpConfSetOne("daily", &set);
  });
  ASSERT_EQ(result.exitStatus, 0);
  // The unknown compress key of "daily" has to survive the rewrite of that very set.
  EXPECT_NE(root.readFile("/etc/veltnetbkp.conf").find("\tcompress=\"yes\"\n"), std::string::npos);
}

TEST(LocalBkpConfSetOne, WritesDestinationTextsAndEmptyValues) {
  ApplianceRoot root;
  auto result = root.runBody([] {
    // umask 077 would strip group and other reading, so the 0644 checked below is set by the
    // writer.
    umask(077);
    VELTLOCALBKPCONF set{};
    set.set_name = const_cast<char *>("esata copy");
    set.incrbkp = 1;
    set.dest_id = const_cast<char *>("sdq1");
    // The first pass writes a new eSATA set; the second rewrites the same name with type 9, which
    // reads back as -1, and the count of 1 shows it replaced rather than added.
    for (int type : {static_cast<int>(BACKUP_DEST_ESATABKP), 9}) {
      set.dest_type = type;
      if (VELTLocalBkpConfSetOne(type == 9 ? "esata copy" : nullptr, &set) != 0) return 1;
      void **records = nullptr;
      int count = VELTBackupConfGetAll(&records, BACKUP_TYPE_LOCALBKP);
      auto *read = count == 1 ? static_cast<VELTLOCALBKPCONF *>(records[0]) : nullptr;
      bool same = read != nullptr && read->dest_type == (type == 9 ? -1 : type) && read->incrbkp == 1 &&
                  std::strcmp(read->dest_id, "sdq1") == 0 && std::strcmp(read->bkp_apps, "") == 0;
      VELTBackupConfFreeAll(records, count, BACKUP_TYPE_LOCALBKP);
      if (!same) return 2;
    }
    return 0;
  });
  ASSERT_EQ(result.exitStatus, 0);
  // The new file starts with a blank line before the first header.
  EXPECT_EQ(root.readFile("/etc/veltlocalbkp.conf").find("\n[esata copy]\n"), 0u);
  // With no earlier value the null bkp_apps is written as an empty quoted value.
  EXPECT_NE(root.readFile("/etc/veltlocalbkp.conf").find("\tbkp_apps=\"\"\n"), std::string::npos);
  struct stat status {};
  ASSERT_EQ(stat(root.hostPath("/etc/veltlocalbkp.conf").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
}

struct SectionNameCase {
  const char *line;
  int size;
  int result;
  const char *name;
};

// The cases show the rules: text between the first "[" and the last "]", the whole line without
// brackets, the rest without a closing one, truncation to size - 1 bytes ("abc" for size 4),
// trailing space and newline dropped, and an empty name refused.
TEST(ShareParseSectionName, TakesTheTextBetweenFirstOpenAndLastClose) {
  const SectionNameCase cases[] = {
      {"[data]", 196, 0, "data"}, {"[a]b]", 196, 0, "a]b"},  {"plain", 196, 0, "plain"},
      {"[x[y]", 196, 0, "x[y"},   {"[open", 196, 0, "open"}, {"[abcdef]", 4, 0, "abc"},
      {"[]", 196, -1, ""},        {"[]]", 196, 0, "]"},      {"[data] \n", 196, 0, "data"},
  };
  for (const SectionNameCase &c : cases) {
    // Prefilled so a write on a refused line would show, though only successes are compared.
    char buffer[196] = "unchanged";
    EXPECT_EQ(VELTShareParseSectionName(c.line, buffer, c.size), c.result) << c.line;
    if (c.result == 0) {
      EXPECT_STREQ(buffer, c.name) << c.line;
    }
  }
  char buffer[4];
  EXPECT_EQ(VELTShareParseSectionName(nullptr, buffer, 4), -1);
  EXPECT_EQ(VELTShareParseSectionName("[a]", nullptr, 4), -1);
  EXPECT_EQ(VELTShareParseSectionName("[a]", buffer, 0), -1);
}

TEST(BackupConfAlloc, RefusesBadArguments) {
  // A null second argument is refused and leaves VLIB_ERR_BAD_PARAMETER as the error.
  EXPECT_EQ(VELTNetBkpConfAlloc("name", nullptr), nullptr);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  EXPECT_EQ(VELTLocalBkpConfAlloc(nullptr, nullptr), nullptr);
  // The frees must accept null, including a null array with a nonzero count.
  VELTNetBkpConfFree(nullptr);
  VELTLocalBkpConfFree(nullptr);
  VELTBackupConfFreeAll(nullptr, 3, 5);
}

}  // namespace
