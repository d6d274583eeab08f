// A group renamed through the group API reaches every file that names it:
// "/etc/group", "/etc/group_desc" and the share lists of the Samba
// configuration, where nothing else changes. Samba's testparm and Debian's
// grpck read the results. Hostile group names and descriptions are refused,
// or stored without touching another line.
#include <gtest/gtest.h>
#include <utime.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "group_fixture.h"
#include "store_body.h"
#include "store_compare.h"
#include "testparm_report.h"
#include "velt/group.h"
#include "velt/share.h"
#include "vlib/unicode.h"

namespace {

using approot::ApplianceRoot;

// Shares whose lists name the fixture's groups "staff0" (also in another
// case) and "staff10", whose name begins like "staff1"; one share names
// none of them.
const char kSmbConf[] =
    "[global]\n\tworkgroup = VELTDOM\n\tsecurity = domain\n\tidmap config * : range = 3000-7999\n"
    "[docs]\n\tpath = /volume1/docs\n\tinvalid users = @staff10\n"
    "\twrite list = @STAFF0,user0000,@staff10\n\tread list = @staff0\n"
    "[team]\n\tpath = /volume1/team\n\tread list = \"anna maria0004\",@staff0\n\tguest ok = yes\n\twriteable = no\n"
    "[public]\n\tpath = /volume1/public\n\twrite list = user0000\n";

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// "valid users" is written in a hash's order, which a rename may change:
// the line as its sorted entries.
std::string Canonical(const std::string &line) {
  if (line.rfind("\tvalid users=", 0) != 0) return line;
  std::vector<std::string> entries;
  std::string list = line.substr(13) + ",";
  for (size_t start = 0, comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1)
    entries.push_back(list.substr(start, comma - start));
  std::sort(entries.begin(), entries.end());
  std::string joined = "\tvalid users=";
  for (const std::string &entry : entries) joined += entry + ",";
  return joined;
}

// The Samba configuration expected after a rename: every list entry of the
// old name takes the new one (quoted when it holds a blank), nothing else.
std::string Renamed(const std::string &conf, const std::string &oldEntry, const std::string &newEntry) {
  std::string renamed;
  for (std::string line : Lines(conf)) {
    bool list = line.find(" users=nobody,") != std::string::npos || line.find(" list=nobody,") != std::string::npos;
    for (size_t at; list && (at = line.find("," + oldEntry + ",")) != std::string::npos;)
      line.replace(at + 1, oldEntry.size(), newEntry);
    renamed += Canonical(line) + "\n";
  }
  return renamed;
}

std::string CanonicalConf(const std::string &conf) {
  std::string text;
  for (const std::string &line : Lines(conf)) text += Canonical(line) + "\n";
  return text;
}

// Whether the live group and share stores hold what fresh builds from the
// files hold.
int StoresEqualFreshBuilds() {
  VELTGROUPDB *groups = VELTGroupDBOpen();
  STORE_CHECK(groups != nullptr && EqualsFreshBuild(groups));
  VELTGroupDBClose(groups);
  VELTSHAREDB *shares = VELTShareDBOpen();
  STORE_CHECK(shares != nullptr && EqualsFreshBuild(shares));
  VELTShareDBClose(shares);
  return 0;
}

class GroupRename : public testing::Test {
 protected:
  void SetUp() override {
    users_ = userfixture::Generate(20, 2, false);
    groups_ = groupfixture::Generate(users_, 40, 6, 2);
    InstallUserFiles(root_, users_);
    root_.writeFile("/etc/group", groups_.group);
    root_.writeFile("/etc/group_desc", groups_.groupDesc);
    root_.writeFile("/usr/velt/etc/private/domain_group", groups_.domainGroupList);
    root_.writeFile("/usr/velt/etc/smb.conf", kSmbConf);
    // The share store is built from the hand-written file and dumped, so
    // that the file is in the form every later dump keeps.
    ExpectBody([] {
      VELTSHAREDB *shares = VELTShareDBOpen();
      STORE_CHECK(shares != nullptr && VELTShareDBDump(shares) == 0);
      VELTShareDBClose(shares);
      return 0;
    });
  }
  void ExpectBody(const std::function<int()> &body) {
    auto result = root_.runBody(body);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  }
  groupfixture::Group *Find(const std::string &name) {
    for (auto &group : groups_.groups)
      if (group.name == name) return &group;
    return nullptr;
  }
  void ExpectGroupFiles() {
    EXPECT_EQ(root_.readFile("/etc/group"), groupfixture::GroupText(groups_.groups, groups_.currentGid));
    EXPECT_EQ(root_.readFile("/etc/group_desc"), groupfixture::GroupDescText(groups_.groups));
  }
  ApplianceRoot root_;
  userfixture::Files users_;
  groupfixture::Files groups_;
};

// Reads a group, renames it through the group API and checks the result.
int RenameGroup(const char *oldName, const char *newName, int result, int code) {
  VELTGROUP *group = nullptr;
  STORE_CHECK(VELTGroupGet(oldName, &group) == 0);
  group->szName = const_cast<char *>(newName);  // the block's own strings stay as they are
  VLIBErrSetCode(0);
  int renamed = VELTGroupSet(oldName, group);
  VELTGroupFree(group);
  STORE_CHECK(renamed == result && (result == 0 || VLIBErrGet() == code));
  return 0;
}

TEST_F(GroupRename, ReachesTheGroupFilesAndTheShareListsAndNothingElse) {
  const std::string dumped = root_.readFile("/usr/velt/etc/smb.conf");
  ASSERT_NE(dumped.find("\twrite list=nobody,@staff0,user0000,@staff10,nobody\n"), std::string::npos) << dumped;
  const struct {
    const char *oldName, *newName;
    const char *oldEntry, *newEntry;  // as written in the share lists
  } steps[] = {{"staff0", "crm team", "@staff0", "\"@crm team\""},
               {"CRM TEAM", "Crm Team", "\"@crm team\"", "\"@Crm Team\""},
               {"staff10", "Staff10", "@staff10", "@Staff10"},
               {"Crm Team", "\xC3\xA9quipe", "\"@Crm Team\"", "@\xC3\xA9quipe"}};
  std::string conf = dumped;
  for (const auto &step : steps) {
    SCOPED_TRACE(step.newName);
    ExpectBody([&step] {
      STORE_CHECK(RenameGroup(step.oldName, step.newName, 0, 0) == 0);
      return StoresEqualFreshBuilds();
    });
    std::string *name = nullptr;
    for (auto &group : groups_.groups)
      if (strcasecmp(group.name.c_str(), step.oldName) == 0) name = &group.name;
    ASSERT_NE(name, nullptr);
    *name = step.newName;
    ExpectGroupFiles();
    std::string written = root_.readFile("/usr/velt/etc/smb.conf");
    EXPECT_EQ(CanonicalConf(written), Renamed(conf, step.oldEntry, step.newEntry));
    conf = written;
  }
  EXPECT_NE(root_.readFile("/etc/group_desc").find("\n\xC3\xA9quipe:Group 0, floor 0: desks\n"), std::string::npos);
  TestparmReport parsed = RunTestparm(root_);
  ASSERT_EQ(parsed.status, 0) << parsed.output;
  EXPECT_TRUE(parsed.warnings.empty()) << parsed.warnings.front();
  for (const char *shown :
       {"\twrite list = nobody @\xC3\xA9quipe user0000 @Staff10 nobody\n", "\tinvalid users = nobody @Staff10 nobody\n",
        "\tread list = nobody \"anna maria0004\" @\xC3\xA9quipe nobody\n", "\twrite list = nobody user0000 nobody\n"})
    EXPECT_NE(parsed.output.find(shown), std::string::npos) << shown << "\n" << parsed.output;
  EXPECT_EQ(GrpckComplaints(root_), std::vector<std::string>{});
}

// The share store may have to be built at the moment of a rename: after a
// reboot /tmp is empty, and a Samba configuration changed behind the store's
// back makes it stale. Built from "/etc/group" with the new name in it, it
// would drop the old entries (readmitting the group's members to the share
// whose "invalid users" named it) and leave nothing to rename.
struct ShareStoreState {
  const char *name;
  // Brings the store into the state; the configuration the rename starts from.
  std::string (*prepare)(ApplianceRoot &root, const std::string &dumped);
};

void PrintTo(const ShareStoreState &state, std::ostream *out) { *out << state.name; }

class GroupRenameShareStore : public GroupRename, public testing::WithParamInterface<ShareStoreState> {};

const ShareStoreState kShareStoreStates[] = {
    {"AfterAReboot",
     [](ApplianceRoot &root, const std::string &dumped) {
       for (const auto &entry : std::filesystem::directory_iterator(root.hostPath("/tmp")))
         if (entry.path().filename().string().rfind(".db.", 0) == 0) std::filesystem::remove(entry.path());
       return dumped;
     }},
    {"ConfigurationTimeSetBack",
     [](ApplianceRoot &root, const std::string &dumped) {
       struct utimbuf earlier {
         1000000000, 1000000000
       };
       EXPECT_EQ(utime(root.hostPath("/usr/velt/etc/smb.conf").c_str(), &earlier), 0);
       return dumped;
     }},
    {"ConfigurationEditedOutside",
     [](ApplianceRoot &root, const std::string &dumped) {
       const std::string path = "\tpath=/volume1/public\n";
       std::string conf = dumped;
       conf.replace(conf.find(path), path.size(), "\tpath=/volume1/public2\n");
       root.writeFile("/usr/velt/etc/smb.conf", conf);
       return conf;
     }},
    {"FreshStore", [](ApplianceRoot &, const std::string &dumped) { return dumped; }},
};

TEST_P(GroupRenameShareStore, ReachesEveryListOfTheGroup) {
  const std::string dumped = root_.readFile("/usr/velt/etc/smb.conf");
  ASSERT_NE(dumped.find("\tpath=/volume1/public\n"), std::string::npos) << dumped;
  ASSERT_NE(dumped.find("\tinvalid users=nobody,@staff10,nobody\n"), std::string::npos) << dumped;
  const std::string conf = GetParam().prepare(root_, dumped);
  ExpectBody([] {
    STORE_CHECK(RenameGroup("staff10", "crew10", 0, 0) == 0);
    return StoresEqualFreshBuilds();
  });
  Find("staff10")->name = "crew10";
  ExpectGroupFiles();
  EXPECT_EQ(CanonicalConf(root_.readFile("/usr/velt/etc/smb.conf")), Renamed(conf, "@staff10", "@crew10"));
  TestparmReport parsed = RunTestparm(root_);
  ASSERT_EQ(parsed.status, 0) << parsed.output;
  EXPECT_TRUE(parsed.warnings.empty()) << parsed.warnings.front();
  for (const char *shown :
       {"\tinvalid users = nobody @crew10 nobody\n", "\twrite list = nobody @staff0 user0000 @crew10 nobody\n"})
    EXPECT_NE(parsed.output.find(shown), std::string::npos) << shown << "\n" << parsed.output;
  // "valid users" comes in a hash's order.
  size_t valid = parsed.output.find("\tvalid users = ", parsed.output.find("[docs]"));
  ASSERT_NE(valid, std::string::npos) << parsed.output;
  EXPECT_NE(parsed.output.substr(valid, parsed.output.find('\n', valid) - valid).find(" @crew10 "), std::string::npos)
      << parsed.output;
}

INSTANTIATE_TEST_SUITE_P(States, GroupRenameShareStore, testing::ValuesIn(kShareStoreStates),
                         [](const testing::TestParamInfo<ShareStoreState> &info) { return info.param.name; });

TEST_F(GroupRename, OntoAnotherGroupOrASystemGroupChangesNothing) {
  const std::string conf = root_.readFile("/usr/velt/etc/smb.conf");
  ExpectBody([] {
    STORE_CHECK(RenameGroup("staff0", "STAFF10", -1, 0x1700) == 0);
    STORE_CHECK(RenameGroup("administrators", "admins", -1, 0xB700) == 0);
    STORE_CHECK(RenameGroup("users", "everybody", -1, 0xB700) == 0);
    return 0;
  });
  ExpectGroupFiles();
  EXPECT_EQ(root_.readFile("/usr/velt/etc/smb.conf"), conf);
}

// A group name or description that could end a line, split a field or a
// list, open a section or be read as another name: refused with the file
// left as it was, or stored so that exactly one line is new.
TEST_F(GroupRename, HostileNamesAreRefusedOrAddOneLine) {
  std::string fifteen, sixteen;
  for (int i = 0; i < 15; ++i) fifteen += "\xE6\x97\xA5";
  sixteen = fifteen + "x";
  struct Case {
    std::string name;
    bool stored;
  };
  const std::vector<Case> cases = {
      {"quote\"d", false}, {"new\nline", false}, {"cr\rhere", false},  {"co:lon", false},      {"com,ma", false},
      {"[open", false},    {"close]", false},    {"per%cent", false},  {"back\\slash", false}, {" lead", false},
      {"trail ", false},   {"-dash", false},     {"tab\there", false}, {sixteen, false},       {"\xFF\xFE", false},
      {"\xC3", false},     {"in ner", true},     {fifteen, true},      {"a.b-c_d", true},
  };
  const std::string conf = root_.readFile("/usr/velt/etc/smb.conf");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string group = root_.readFile("/etc/group");
    ExpectBody([&c] {
      std::vector<const char *> members = {"admin", nullptr};
      VELTGROUP *record = nullptr;
      STORE_CHECK(VELTGroupAlloc2(&record, c.name.c_str(), -1, members.data()) == 0);
      int set = VELTGroupSet(nullptr, record);
      VELTGroupFree(record);
      STORE_CHECK(set == (c.stored ? 0 : -1));
      return 0;
    });
    std::string after = root_.readFile("/etc/group");
    if (!c.stored) {
      EXPECT_EQ(after, group);
      continue;
    }
    // A new index line, the new group at the end (it has the highest gid),
    // every other line as it was.
    std::vector<std::string> before = Lines(group), now = Lines(after);
    ASSERT_EQ(now.size(), before.size() + 1);
    EXPECT_EQ(now.back().rfind(c.name + ":x:", 0), 0u) << now.back();
    EXPECT_EQ(now.back().substr(now.back().size() - 6), ":admin");
    EXPECT_EQ(std::vector<std::string>(now.begin() + 1, now.end() - 1),
              std::vector<std::string>(before.begin() + 1, before.end()));
  }
  // The name rule counts code points; grpck counts bytes and takes no name
  // longer than 32 of them, so it names the group of 15 three-byte code
  // points, and nothing else.
  EXPECT_EQ(GrpckComplaints(root_), std::vector<std::string>{"invalid group name '" + fifteen + "'"});
  EXPECT_EQ(root_.readFile("/usr/velt/etc/smb.conf"), conf);
}

// Descriptions come from "/etc/group_desc" as an administrator's tools wrote
// them: whatever bytes they hold, a dump writes them back unchanged, and a
// rename carries them to the new name.
TEST_F(GroupRename, HostileDescriptionsComeBackUnchangedAndFollowARename) {
  const std::vector<std::string> descriptions = {
      "\"quoted\" text", "a:b:c",      "a,b,,c", "[global]",           "100% %s %n",
      "back\\slash\\",   "  blanks  ", "\t",     "\xFF\xFE not UTF-8", std::string(600, 'x')};
  for (auto &group : groups_.groups) group.description.clear();
  std::string descFile;
  for (size_t i = 0; i < descriptions.size(); ++i) {
    groups_.groups[4 + i].description = descriptions[i];
    descFile += groups_.groups[4 + i].name + ":" + descriptions[i] + "\n";
  }
  // A line without ":" names no group and does not survive a dump.
  root_.writeFile("/etc/group_desc", descFile + "no colon here\n");
  const std::string group = root_.readFile("/etc/group");
  ExpectBody([] {
    VELTGROUPDB *handle = VELTGroupDBOpen();
    STORE_CHECK(handle != nullptr && VELTGroupDBDump(handle) == 0);
    VELTGroupDBClose(handle);
    return 0;
  });
  EXPECT_EQ(root_.readFile("/etc/group_desc"), descFile);
  EXPECT_EQ(root_.readFile("/etc/group"), group);
  ExpectBody([] {
    return RenameGroup(
        "\xE9\x83\xA8\xE9\x96\x80"
        "2",
        "renamed", 0, 0);
  });
  groups_.groups[4 + 2].name = "renamed";
  ExpectGroupFiles();
  EXPECT_NE(root_.readFile("/etc/group_desc").find("\nrenamed:a,b,,c\n"), std::string::npos);
}

}  // namespace
