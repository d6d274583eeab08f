// Shares built from a Samba configuration as an administrator may have
// typed it, in a throwaway appliance root with user and group files: the
// access kind from "@users" entries or the guest and write keys, the lists
// checked against the accounts, the browse and FTP keys, and a list that
// cannot be checked kept as it was read. The dump is read by testparm, and
// a fresh build of the dump gives the same file again. The list reader,
// writer and the name rules are checked against testparm's reading of
// names drawn at random too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../account_name_rule.h"
#include "../share_internal.h"
#include "group_fixture.h"
#include "store_body.h"
#include "testparm_report.h"
#include "velt/group.h"
#include "velt/share.h"
#include "velt/user.h"

namespace {

using approot::ApplianceRoot;

struct ShareCase {
  const char *name;
  const char *keys;  // the section's lines behind its header
  int fType;
  const char *invalidUsers, *writeList, *readList;  // as stored
  int browseable, ftpFlags;
};

// Users admin, guest, user0000, "anna maria0004" and the domain user
// VELTDOM\dom0; groups "users", staff0, "users2" and the domain's
// "Domain Users". "{long}" stands for a name too long to be looked up.
const ShareCase kCases[] = {
    {"checked", "read list = nobody,ADMIN,ghost,nobody\n", 1, "", "", "admin", 1, 0},
    {"everybody writes", "write list = @users\nguest ok = no\nwriteable = no\n", 2, "", "@users", "", 1, 0},
    {"everybody denied", "invalid users = @USERS\nwrite list = @users\nread list = @users\n", 4, "@users", "@users",
     "@users", 1, 0},
    {"everybody reads", "read list = @Users,admin\nguest ok = no\nwriteable = no\n", 1, "", "", "@users,admin", 1, 0},
    {"users2 decides nothing", "write list = @users2\nguest ok = no\nwriteable = no\n", 4, "", "@users2", "", 1, 0},
    {"read only", "guest ok = yes\nwriteable = no\n", 1, "", "", "", 1, 0},
    {"read write", "guest ok = yes\nwriteable = yes\n", 2, "", "", "", 1, 0},
    {"no access", "guest ok = no\nwriteable = no\n", 4, "", "", "", 1, 0},
    {"write without guest", "guest ok = no\nwriteable = yes\n", 1, "", "", "", 1, 0},
    {"case matters", "guest ok = Yes\nwriteable = yes\n", 1, "", "", "", 1, 0},
    {"keys absent", "", 1, "", "", "", 1, 0},
    {"hidden", "browseable = no\n", 1, "", "", "", 0, 0},
    {"still browseable", "browseable = No\n", 1, "", "", "", 1, 0},
    {"ftp", "ftp disable list = yes\nftp disable modify = Yes\nftp disable download = yes\n", 1, "", "", "", 1, 5},
    {"quoted", "write list = \"anna maria0004\",guest,@staff0\n", 1, "", "anna maria0004,guest,@staff0", "", 1, 0},
    {"domain", "read list = veltdom\\DOM0,VELTDOM\\ghost\n", 1, "", "", "VELTDOM\\dom0", 1, 0},
    {"domain group", "read list = \"@veltdom\\domain users\",admin\n", 1, "", "", "@VELTDOM\\Domain Users,admin", 1, 0},
    // Blanks and semicolons part entries as Samba reads them; quotes around
    // the whole value hold one entry, as Samba reads them too.
    {"blanks part entries", "write list = anna maria0004 admin;guest\n", 1, "", "admin,guest", "", 1, 0},
    {"one quoted entry", "invalid users = \"anna maria0004\"\n", 1, "anna maria0004", "", "", 1, 0},
    // A list that cannot be checked stays as it was read, so that the
    // accounts it denies stay denied.
    {"unchecked", "invalid users = guest,nobody,\"a b\",{long}\nguest ok = no\nwriteable = no\n", 4, "guest,a b,{long}",
     "", "", 1, 0},
};

std::string Expand(const char *text) {
  std::string expanded = text;
  size_t at = expanded.find("{long}");
  if (at != std::string::npos) expanded.replace(at, 6, std::string(600, 'n'));
  return expanded;
}

std::string Conf() {
  std::string conf = "[global]\n\tworkgroup = VELTDOM\n\tsecurity = domain\n\tidmap config * : range = 3000-7999\n";
  for (const ShareCase &c : kCases) {
    conf += std::string("[") + c.name + "]\n\tpath = /volume1/" + c.name + "\n";
    std::string keys = Expand(c.keys);
    for (size_t start = 0, end; (end = keys.find('\n', start)) != std::string::npos; start = end + 1)
      conf += "\t" + keys.substr(start, end - start) + "\n";
  }
  return conf;
}

class ShareConfBuild : public testing::Test {
 protected:
  void SetUp() override {
    users_ = userfixture::Generate(6, 1, false);
    groups_ = groupfixture::Generate(users_, 1, 0, 0);
    groups_.groups.push_back({"users2", 70000, {"admin"}, ""});
    groups_.currentGid = 70000;
    users_.smbConf = Conf();
    InstallUserFiles(root_, users_);
    root_.writeFile("/etc/group", groupfixture::GroupText(groups_.groups, groups_.currentGid));
    root_.writeFile("/etc/group_desc", "");
    root_.writeFile("/usr/velt/etc/private/domain_group", "VELTDOM\\Domain Users:513\n");
  }
  void ExpectBody(const std::function<int()> &body) {
    auto result = root_.runBody(body);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  }
  ApplianceRoot root_;
  userfixture::Files users_;
  groupfixture::Files groups_;
};

TEST_F(ShareConfBuild, AccessKindAndListsComeFromTheKeysAndTheAccounts) {
  ExpectBody([] {
    VELTSHAREDB *handle = VELTShareDBOpen();
    STORE_CHECK(handle != nullptr);
    std::map<std::string, VELTSHARE *> stored;
    VELTSHARE *share = nullptr;
    while (VELTShareDBCursorGet(handle, &share) == 0) {
      stored[share->szName] = share;
      share = nullptr;
    }
    int failures = 0;
    for (const ShareCase &c : kCases) {
      auto found = stored.find(c.name);
      if (found == stored.end()) {
        fprintf(stderr, "[%s] not stored\n", c.name);
        ++failures;
        continue;
      }
      VELTSHARE *s = found->second;
      if (s->fType != c.fType || s->szInvalidUsers != Expand(c.invalidUsers) ||
          strcmp(s->szWriteList, c.writeList) != 0 || strcmp(s->szReadList, c.readList) != 0 ||
          s->browseable != c.browseable || s->ftpFlags != c.ftpFlags) {
        fprintf(stderr, "[%s] fType %d invalid [%s] write [%s] read [%s] browseable %d ftp %d\n", c.name, s->fType,
                s->szInvalidUsers, s->szWriteList, s->szReadList, s->browseable, s->ftpFlags);
        ++failures;
      }
    }
    for (auto &entry : stored) VELTShareFree(entry.second);
    STORE_CHECK(stored.size() == sizeof kCases / sizeof kCases[0]);
    STORE_CHECK(VELTShareDBDump(handle) == 0);
    VELTShareDBClose(handle);
    return failures;
  });
  const std::string dumped = root_.readFile("/usr/velt/etc/smb.conf");
  // Each share's kind as Samba's two keys; the lists between "nobody"s.
  for (const ShareCase &c : kCases) {
    SCOPED_TRACE(c.name);
    size_t start = dumped.find(std::string("[") + c.name + "]\n");
    ASSERT_NE(start, std::string::npos) << dumped;
    std::string section = dumped.substr(start, dumped.find("\n[", start) - start);
    const char *guestOk = c.fType == 4 ? "no" : "yes", *writeable = c.fType == 2 ? "yes" : "no";
    EXPECT_NE(section.find(std::string("\tguest ok=") + guestOk + "\n"), std::string::npos) << section;
    EXPECT_NE(section.find(std::string("\twriteable=") + writeable), std::string::npos) << section;
    EXPECT_NE(section.find(std::string("\tbrowseable=") + (c.browseable ? "yes" : "no")), std::string::npos);
  }
  EXPECT_NE(dumped.find("\tread list=nobody,admin,nobody\n"), std::string::npos);
  EXPECT_NE(dumped.find("\twrite list=nobody,\"anna maria0004\",guest,@staff0,nobody\n"), std::string::npos);
  EXPECT_NE(dumped.find("\tinvalid users=nobody,guest,\"a b\",nnnn"), std::string::npos);

  TestparmReport parsed = RunTestparm(root_);
  ASSERT_EQ(parsed.status, 0) << parsed.output;
  EXPECT_TRUE(parsed.warnings.empty()) << parsed.warnings.front();
  for (const char *shown :
       {"\tinvalid users = nobody @users nobody\n", "\twrite list = nobody \"anna maria0004\" guest @staff0 nobody\n",
        "\tread list = nobody VELTDOM\\dom0 nobody\n",
        "\tread list = nobody \"@VELTDOM\\Domain Users\" admin nobody\n"})
    EXPECT_NE(parsed.output.find(shown), std::string::npos) << shown << "\n" << parsed.output;

  // A store built afresh from the dump dumps the same file.
  ExpectBody([] {
    STORE_CHECK(unlink(VELT_SHARE_DB_PATH) == 0);
    VELTSHAREDB *handle = VELTShareDBOpen();
    STORE_CHECK(handle != nullptr && VELTShareDBDump(handle) == 0);
    VELTShareDBClose(handle);
    return 0;
  });
  EXPECT_EQ(root_.readFile("/usr/velt/etc/smb.conf"), dumped);
}

// A list as testparm shows it: the entries parted by blanks, each holding a
// blank in quotes.
std::string Shown(const std::vector<std::string> &entries) {
  std::string shown;
  for (const std::string &entry : entries)
    shown += (shown.empty() ? "" : " ") + (entry.find(' ') != std::string::npos ? "\"" + entry + "\"" : entry);
  return shown;
}

// The list reader and writer against Samba's own reading: each value read
// as testparm reads it, and each list written so that testparm reads the
// entries back.
TEST_F(ShareConfBuild, NameListsAreReadAndWrittenAsSambaReadsThem) {
  const struct {
    const char *value;
    std::vector<std::string> entries;
  } read[] = {
      {"alice,bob", {"alice", "bob"}},
      {"ali ce;bob\tcarol , dave", {"ali", "ce", "bob", "carol", "dave"}},
      {"\"eve x\",\"@my team\"", {"eve x", "@my team"}},
      {"\"eve x\"", {"eve x"}},
      {"a\"b c\"d \"x,y\"", {"ab cd", "x,y"}},
      {"\"unpaired, alice", {"unpaired, alice"}},
  };
  const std::vector<std::string> written[] = {
      {"eve x", "@my team", "alice"},
      {"a;b", "c,d", "e\tf"},
      {"a\"b", "alice"},  // no quote in a name: an unpaired one would swallow alice
  };
  const std::vector<std::string> writtenRead[] = {
      {"eve x", "@my team", "alice"}, {"a;b", "c,d", "e\tf"}, {"ab", "alice"}};
  std::string conf = "[global]\n\tworkgroup = VELTDOM\n";
  for (size_t i = 0; i < std::size(read); ++i) {
    EXPECT_EQ(ShareNameListRead(read[i].value), read[i].entries) << read[i].value;
    conf += "[read" + std::to_string(i) + "]\n\tpath = /tmp\n\tread list = " + read[i].value + "\n";
  }
  for (size_t i = 0; i < std::size(written); ++i) {
    EXPECT_EQ(ShareNameListRead(ShareNameListWrite(written[i])), writtenRead[i]);
    conf += "[written" + std::to_string(i) + "]\n\tpath = /tmp\n\tread list = " + ShareNameListWrite(written[i]) + "\n";
  }
  root_.writeFile("/usr/velt/etc/smb.conf", conf);
  TestparmReport parsed = RunTestparm(root_);
  ASSERT_EQ(parsed.status, 0) << parsed.output;
  for (size_t i = 0; i < std::size(read); ++i)
    EXPECT_NE(parsed.output.find("[read" + std::to_string(i) +
                                 "]\n\tpath = /tmp\n\tread list = " + Shown(read[i].entries) + "\n"),
              std::string::npos)
        << read[i].value << "\n"
        << parsed.output;
  for (size_t i = 0; i < std::size(written); ++i)
    EXPECT_NE(parsed.output.find("[written" + std::to_string(i) +
                                 "]\n\tpath = /tmp\n\tread list = " + Shown(writtenRead[i]) + "\n"),
              std::string::npos)
        << parsed.output;
}

std::string Utf8(char32_t code) {
  std::string text;
  if (code < 0x80) return text + static_cast<char>(code);
  if (code < 0x800) return text + static_cast<char>(0xC0 | code >> 6) + static_cast<char>(0x80 | (code & 0x3F));
  if (code < 0x10000)
    return text + static_cast<char>(0xE0 | code >> 12) + static_cast<char>(0x80 | (code >> 6 & 0x3F)) +
           static_cast<char>(0x80 | (code & 0x3F));
  return text + static_cast<char>(0xF0 | code >> 18) + static_cast<char>(0x80 | (code >> 12 & 0x3F)) +
         static_cast<char>(0x80 | (code >> 6 & 0x3F)) + static_cast<char>(0x80 | (code & 0x3F));
}

// A code point of 0x80 and above, as often of two, three and four bytes in
// UTF-8; some of them are white space to other readers than Samba's.
char32_t RandomWideCodePoint(std::mt19937 &random) {
  static const char32_t kWhiteSpaceElsewhere[] = {0x85, 0xA0, 0x1680, 0x2007, 0x2028, 0x3000, 0xFEFF};
  switch (random() % 4) {
    case 0:
      return kWhiteSpaceElsewhere[random() % std::size(kWhiteSpaceElsewhere)];
    case 1:
      return std::uniform_int_distribution<uint32_t>(0x80, 0x7FF)(random);
    case 2: {
      char32_t code = std::uniform_int_distribution<uint32_t>(0x800, 0xFFFD)(random);
      return code >= 0xD800 && code <= 0xDFFF ? code - 0x800 : code;  // no surrogate
    }
    default:
      return std::uniform_int_distribution<uint32_t>(0x10000, 0x10FFFF)(random);
  }
}

// A name of the character rule of names, drawn at random: 1 to
// maxCharacters code points, each a blank (one in five, so that runs of
// blanks come up), one of the rule's other ASCII characters or a code point
// of 0x80 and above.
std::string RandomName(std::mt19937 &random, int maxCharacters) {
  static const std::string kAscii = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_";
  for (;;) {
    std::string name;
    int characters = std::uniform_int_distribution<int>(1, maxCharacters)(random);
    for (int i = 0; i < characters; ++i) {
      unsigned kind = random() % 10;
      if (kind < 2)
        name += ' ';
      else if (kind < 7)
        name += kAscii[random() % kAscii.size()];
      else
        name += Utf8(RandomWideCodePoint(random));
    }
    if (AccountNameRuleCheck(name.c_str(), maxCharacters) == 1) return name;
  }
}

// Names drawn at random from the character rule, written by our list writer
// into every kind of list the library writes and read by testparm in one
// call: a user or group name the rule accepts is read back as exactly that
// name; one it refuses is not (a run of blanks is folded), so the rule
// refuses no more than it must. Our reader reads every written list back
// whole, runs of blanks kept, as the stores keep them.
TEST_F(ShareConfBuild, GeneratedNamesAreReadAsThemselvesExactlyWhenTheRuleAcceptsThem) {
  constexpr unsigned kSeed = 20261216;
  constexpr int kSharesPerKind = 50, kNamesPerShare = 10;
  const struct {
    const char *what, *prefix;
    int maxCharacters;
    int (*isValid)(const char *name);
  } kinds[] = {{"user", "", VELT_USER_NAME_MAX_CHARACTERS, VELTUserNameIsValid},
               {"group", "@", VELT_GROUP_NAME_MAX_CHARACTERS, VELTGroupNameIsValid}};
  const char *const kLists[] = {"invalid users", "valid users", "read list", "write list"};
  struct Share {
    std::string name;
    std::vector<std::string> entries;
    std::vector<bool> accepted;
  };
  std::mt19937 random(kSeed);
  std::vector<Share> shares;
  std::string conf = "[global]\n\tworkgroup = VELTDOM\n";
  int accepted = 0, refused = 0;
  for (const auto &kind : kinds) {
    for (int i = 0; i < kSharesPerKind; ++i) {
      Share share{kind.what + std::to_string(i), {}, {}};
      for (int j = 0; j < kNamesPerShare; ++j) {
        std::string name = RandomName(random, kind.maxCharacters);
        share.entries.push_back(kind.prefix + name);
        share.accepted.push_back(kind.isValid(name.c_str()) == 1);
        ++(share.accepted.back() ? accepted : refused);
      }
      std::string value = ShareNameListWrite(share.entries);
      EXPECT_EQ(ShareNameListRead(value), share.entries) << "seed " << kSeed << ": " << value;
      conf += "[" + share.name + "]\n\tpath = /tmp\n";
      for (const char *list : kLists) conf += std::string("\t") + list + " = " + value + "\n";
      shares.push_back(share);
    }
  }
  EXPECT_GE(accepted, 300);
  EXPECT_GE(refused, 100);
  root_.writeFile("/usr/velt/etc/smb.conf", conf);
  TestparmReport parsed = RunTestparm(root_);
  ASSERT_EQ(parsed.status, 0) << parsed.output;
  for (const Share &share : shares) {
    for (const char *list : kLists) {
      std::vector<std::string> read = TestparmListEntries(parsed.output, share.name, list);
      if (read.size() != share.entries.size()) {
        ADD_FAILURE() << "seed " << kSeed << ": [" << share.name << "] " << list << " read as " << read.size()
                      << " entries\n"
                      << parsed.output;
        continue;
      }
      for (size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i] == share.entries[i], share.accepted[i])
            << "seed " << kSeed << ": [" << share.entries[i] << "] in " << list << " read as [" << read[i]
            << "], the rule " << (share.accepted[i] ? "accepts" : "refuses") << " it";
    }
  }
}

}  // namespace
