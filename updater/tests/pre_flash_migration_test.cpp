// The build-gated migration steps the main flow runs itself, each on the
// files an old appliance has, inside the appliance root.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "approot/appliance_root.h"
#include "migration_steps.h"
#include "update_flags.h"
#include "updater_state.h"

namespace {

using approot::ApplianceRoot;
using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// The settings file that the FTP port-range and code-page steps read and rewrite, as a path inside
// the appliance root.
constexpr const char *kVeltInfo = "/etc/veltinfo.conf";

// Only the owner, group and permission bits are compared, so no other stat field is carried.
struct FileStatus {
  mode_t mode;
  uid_t uid;
  gid_t gid;
};

// Stats the host-side path that the root maps inRoot to. If stat fails, the EXPECT records the
// failure and the value-initialized struct yields zero mode, uid and gid.
FileStatus StatusOf(const ApplianceRoot &root, const char *inRoot) {
  struct stat status {};
  EXPECT_EQ(stat(root.hostPath(inRoot).c_str(), &status), 0) << inRoot;
  // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file-type
  // bits, so a regular file at 0100640 compares as 0640.
  return {status.st_mode & 07777, status.st_uid, status.st_gid};
}

// Runs one step in the root; the exit status is its result (0 for steps
// without one).
int RunStep(ApplianceRoot &root, const std::function<int()> &step) { return root.runBody(step).exitStatus; }

// --- FTP passive port range ------------------------------------------------

struct PortRangeCase {
  // Case name, also used as the test suffix through PrintTo and the name generator.
  const char *name;
  const char *veltinfo;
  // The step's expected return value, compared only in its low byte.
  int result;
  const char *after;  // nullptr: unchanged
};

void PrintTo(const PortRangeCase &param, std::ostream *out) { *out << param.name; }

class FtpPassivePortRange : public testing::TestWithParam<PortRangeCase> {};

// The step's int result travels back as a process exit status, which holds only eight bits, so
// both sides are masked with 0xff before comparing.
TEST_P(FtpPassivePortRange, KeepsAtMost128PortsAndChangesNothingItCannotRead) {
  const PortRangeCase param = GetParam();
  ApplianceRoot root;
  root.writeFile(kVeltInfo, param.veltinfo);
  EXPECT_EQ(RunStep(root, [] { return UpdateFTPPassivePortRange() & 0xff; }), param.result & 0xff);
  // With no expected text, the file must come back byte for byte as it was written.
  EXPECT_EQ(root.readFile(kVeltInfo), param.after != nullptr ? param.after : param.veltinfo);
}

// Ranges are inclusive: 55536..55663 is 55663-55536+1 = 128 ports and is kept, while 55664 makes
// 129 and the high port is cut to low+127 = 55663. Likewise 1024..65535 becomes 1024..1151. A
// missing key or a non-numeric value such as "auto" or "65535x" leaves the file untouched and
// still returns 0.
INSTANTIATE_TEST_SUITE_P(
    Ranges, FtpPassivePortRange,
    testing::Values(PortRangeCase{"Exactly128", "ftplowport=\"55536\"\nftphighport=\"55663\"\n", 0, nullptr},
                    PortRangeCase{"Narrower", "ftplowport=\"55536\"\nftphighport=\"55600\"\n", 0, nullptr},
                    PortRangeCase{"OneTooMany", "ftplowport=\"55536\"\nftphighport=\"55664\"\n", 0,
                                  "ftplowport=\"55536\"\nftphighport=\"55663\"\n"},
                    PortRangeCase{"Wide", "ftplowport=\"1024\"\nftphighport=\"65535\"\n", 0,
                                  "ftplowport=\"1024\"\nftphighport=\"1151\"\n"},
                    PortRangeCase{"LowAbsent", "ftphighport=\"65535\"\n", 0, nullptr},
                    PortRangeCase{"HighAbsent", "ftplowport=\"1024\"\n", 0, nullptr},
                    PortRangeCase{"LowNotANumber", "ftplowport=\"auto\"\nftphighport=\"65535\"\n", 0, nullptr},
                    PortRangeCase{"HighNotANumber", "ftplowport=\"1024\"\nftphighport=\"65535x\"\n", 0, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// A folder at the settings path makes reading the low-port key fail. The step must then return a
// value whose low byte is 0xff, as -1 gives, and log the failed read together with the process id.
TEST(FtpPassivePortRangeFailure, UnreadableSettingsStopTheUpdate) {
  ApplianceRoot root;
  root.remove(kVeltInfo);
  // Whatever the root held at the path is removed first, so the folder can take its place.
  root.makeFolder(kVeltInfo);
  EXPECT_EQ(RunStep(root, [] { return UpdateFTPPassivePortRange() & 0xff; }), 0xff);
  EXPECT_THAT(root.syslogMessages(),
              Contains(testing::MatchesRegex("updater:[0-9]+\\(UpdateFTPPassivePortRange\\) "
                                             "VLIBFileGetKeyValue\\(SZF_VELT_INFO, SZK_FTP_LOW_PORT\\) fail")));
}

// --- rsync daemon files ----------------------------------------------------

struct RsyncdConfCase {
  const char *name;
  const char *conf;
  const char *after;
  // The configuration is written at 0600 in every case, so this records the mode the step leaves.
  mode_t confMode;  // after the step
};

void PrintTo(const RsyncdConfCase &param, std::ostream *out) { *out << param.name; }

class RsyncdConf : public testing::TestWithParam<RsyncdConfCase> {};

// The secrets file starts at 0666 and must end at 0640, owned by uid 0 and gid 25, whatever the
// configuration held.
TEST_P(RsyncdConf, TurnsChrootOffOnceAndClosesTheSecrets) {
  const RsyncdConfCase param = GetParam();
  ApplianceRoot root;
  root.writeFile("/etc/rsyncd.conf", param.conf, 0600);
  root.writeFile("/etc/rsyncd.secrets", "root|c2VjcmV0AA==\n", 0666);
  RunStep(root, [] {
    UpdateRsyncdConf();
    return 0;
  });
  EXPECT_EQ(root.readFile("/etc/rsyncd.conf"), param.after);
  EXPECT_EQ(StatusOf(root, "/etc/rsyncd.conf").mode, param.confMode);
  FileStatus secrets = StatusOf(root, "/etc/rsyncd.secrets");
  EXPECT_EQ(secrets.mode, 0640u);
  EXPECT_EQ(secrets.uid, 0u);
  EXPECT_EQ(secrets.gid, 25u);
}

// "use chroot = no" is inserted on the line right after the "lock file" line. If it is already
// present, nothing is added a second time. Without a lock-file line nothing is inserted, yet the
// file's mode still ends at 0644.
INSTANTIATE_TEST_SUITE_P(
    Confs, RsyncdConf,
    testing::Values(
        RsyncdConfCase{"Inserted", "uid = root\nlock file = /var/run/rsyncd.lock\n[NetBackup]\n",
                       "uid = root\nlock file = /var/run/rsyncd.lock\nuse chroot = no\n[NetBackup]\n", 0644},
        RsyncdConfCase{"AlreadyThere", "use chroot = no\nlock file = /x\n", "use chroot = no\nlock file = /x\n", 0644},
        RsyncdConfCase{"NoLockFileLine", "uid = root\n", "uid = root\n", 0644}),
    [](const auto &info) { return std::string(info.param.name); });

// Lines are split at the '|': the part before it is kept as written, and only the secret after it
// is checked and encoded.
TEST(RsyncdSecrets, EveryKeptSecretIsBase64AndTheFileStaysPrivate) {
  ApplianceRoot root;
  root.writeFile("/etc/rsyncd.secrets",
                 "root|c2VjcmV0AA==\n"       // Base64 already: unchanged
                 "  admin|plain words  \n"   // trimmed, then encoded with its NUL
                 "rsync:$1$ab$hash|pa:ss\n"  // the account part holds a crypt hash
                 "no separator here\n"       // dropped
                 "empty|\n",                 // an empty secret is valid Base64
                 0666);
  RunStep(root, [] {
    CheckAndUpdateRsyncdSecrets();
    return 0;
  });
  // The kept lines keep their order, the line without a separator is gone, and each plain secret
  // has been trimmed and encoded.
  EXPECT_EQ(root.readFile("/etc/rsyncd.secrets"),
            "root|c2VjcmV0AA==\n"
            "admin|cGxhaW4gd29yZHMA\n"
            "rsync:$1$ab$hash|cGE6c3MA\n"
            "empty|\n");
  FileStatus secrets = StatusOf(root, "/etc/rsyncd.secrets");
  EXPECT_EQ(secrets.mode, 0640u);
  EXPECT_EQ(secrets.uid, 0u);
  EXPECT_EQ(secrets.gid, 25u);
  // No log line may carry a plain secret or the crypt hash from the account part.
  for (const std::string &line : root.syslogMessages()) {
    EXPECT_THAT(line, Not(HasSubstr("plain words")));
    EXPECT_THAT(line, Not(HasSubstr("$1$ab$hash")));
  }
  // The step must leave no ".tmp" sibling of the secrets file behind.
  EXPECT_FALSE(root.exists("/etc/rsyncd.secrets.tmp"));
}

// With no secrets file, the step logs that it could not open it and creates nothing.
TEST(RsyncdSecrets, MissingFileIsLoggedAndNotCreated) {
  ApplianceRoot root;
  RunStep(root, [] {
    CheckAndUpdateRsyncdSecrets();
    return 0;
  });
  EXPECT_FALSE(root.exists("/etc/rsyncd.secrets"));
  EXPECT_THAT(root.syslogMessages(), Contains(HasSubstr("fail to open [/etc/rsyncd.secrets]!")));
}

// --- smmsp group -----------------------------------------------------------

struct SmmspCase {
  const char *name;
  const char *line;
  const char *after;
};

void PrintTo(const SmmspCase &param, std::ostream *out) { *out << param.name; }

class SmmspGroup : public testing::TestWithParam<SmmspCase> {};

// The "root" and "users" lines around the smmsp line show that only that one line may change.
TEST_P(SmmspGroup, GetsAdminAsAWholeMemberAndKeepsEveryOther) {
  const SmmspCase param = GetParam();
  ApplianceRoot root;
  root.writeFile("/etc/group", std::string("root:x:0:\n") + param.line + "\nusers:x:100:\n");
  RunStep(root, [] {
    CheckAndUpdateSmmspGroup();
    return 0;
  });
  EXPECT_EQ(root.readFile("/etc/group"), std::string("root:x:0:\n") + param.after + "\nusers:x:100:\n");
}

// "admin" goes directly before "nobody" when "nobody" is the last member (for example,
// "mail,nobody" becomes "mail,admin,nobody"); otherwise it is appended at the end ("nobody,mail"
// becomes "nobody,mail,admin"). Matches are whole members only, so "sysadmin" and "nobodyelse"
// count as neither name, and an existing "admin" leaves the line unchanged.
INSTANTIATE_TEST_SUITE_P(
    Lines, SmmspGroup,
    testing::Values(SmmspCase{"NoMembers", "smmsp:x:25:", "smmsp:x:25:admin"},
                    SmmspCase{"MailThenNobody", "smmsp:x:25:mail,nobody", "smmsp:x:25:mail,admin,nobody"},
                    SmmspCase{"NobodyAlone", "smmsp:x:25:nobody", "smmsp:x:25:admin,nobody"},
                    SmmspCase{"NobodyThenMail", "smmsp:x:25:nobody,mail", "smmsp:x:25:nobody,mail,admin"},
                    SmmspCase{"AdminPresent", "smmsp:x:25:mail,admin", "smmsp:x:25:mail,admin"},
                    SmmspCase{"SysadminIsNotAdmin", "smmsp:x:25:sysadmin", "smmsp:x:25:sysadmin,admin"},
                    SmmspCase{"NobodyInsideAName", "smmsp:x:25:nobodyelse", "smmsp:x:25:nobodyelse,admin"}),
    [](const auto &info) { return std::string(info.param.name); });

// Without an "smmsp:" line the group file stays as written and the failed line lookup is logged
// with that key.
TEST(SmmspGroupMissing, LeavesTheGroupFileAlone) {
  ApplianceRoot root;
  root.writeFile("/etc/group", "root:x:0:\n");
  RunStep(root, [] {
    CheckAndUpdateSmmspGroup();
    return 0;
  });
  EXPECT_EQ(root.readFile("/etc/group"), "root:x:0:\n");
  EXPECT_THAT(root.syslogMessages(), Contains(HasSubstr("VLIBFileGetLine() failed! file=[/etc/group] key=[smmsp:]")));
}

// --- code pages ------------------------------------------------------------

struct CodepageCase {
  const char *name;
  const char *value;  // nullptr: key absent
  // The value the key must hold after the step.
  const char *language;
};

void PrintTo(const CodepageCase &param, std::ostream *out) { *out << param.name; }

class CodepageKey : public testing::TestWithParam<CodepageCase> {};

// The step is given the key name and rewrites that key's value in place as a quoted entry.
TEST_P(CodepageKey, BecomesTheLanguageCode) {
  const CodepageCase param = GetParam();
  ApplianceRoot root;
  // A null value leaves the settings file empty, so the key is absent.
  root.writeFile(kVeltInfo, param.value != nullptr ? std::string("codepage=\"") + param.value + "\"\n" : "");
  RunStep(root, [] {
    UpdateCodepageKey("codepage");
    return 0;
  });
  EXPECT_EQ(root.readFile(kVeltInfo), std::string("codepage=\"") + param.language + "\"\n");
}

// Each numeric value maps to a three-letter code. "850", an absent key and an empty value all end
// as "enu", and a value that is already a code is kept.
INSTANTIATE_TEST_SUITE_P(
    Values, CodepageKey,
    testing::Values(CodepageCase{"Polish", "852", "plk"}, CodepageCase{"Russian", "866", "rus"},
                    CodepageCase{"Japanese", "932", "jpn"}, CodepageCase{"SimplifiedChinese", "936", "chs"},
                    CodepageCase{"Korean", "949", "krn"}, CodepageCase{"TraditionalChinese", "950", "cht"},
                    CodepageCase{"Turkish", "1254", "trk"}, CodepageCase{"Western", "850", "enu"},
                    CodepageCase{"Absent", nullptr, "enu"}, CodepageCase{"Empty", "", "enu"},
                    CodepageCase{"AlreadyChinese", "chs", "chs"}, CodepageCase{"AlreadyEnglish", "enu", "enu"}),
    [](const auto &info) { return std::string(info.param.name); });

// --- USB backup to local backup --------------------------------------------

class UsbBackup : public testing::Test {
 protected:
  // Each test gets default settings with a share limit, a crontab with the USB backup job and one
  // unrelated job (tab-separated), and a crond pid file.
  void SetUp() override {
    root_.writeFile("/etc.defaults/veltinfo.conf", "maxshares=\"4\"\n");
    root_.writeFile("/etc/crontab",
                    "0\t3\t*\t*\t*\troot\t/usr/velt/bin/veltusbbkp\n"
                    "30\t1\t*\t*\t*\troot\t/usr/sbin/ntpdate\n");
    root_.writeFile("/var/run/crond.pid", "1\n");
  }
  // The conversion returns nothing, so the wrapper always reports 0.
  void Run() {
    RunStep(root_, [] {
      ConvertUSBBackupToLocalBackup();
      return 0;
    });
  }
  ApplianceRoot root_;
};

// The id's first twelve digits become the set's last backup time as year/month/day hour:minute;
// the seconds and the "-3" suffix are dropped.
TEST_F(UsbBackup, BecomesTheLocalSetWithItsScheduleAndKeysGone) {
  root_.writeFile(kVeltInfo,
                  "unique=\"x\"\nusbbkpshares=\"photo,music\"\nusbbkpid=\"20091231235958-3\"\n"
                  "usbbkpresult=\"success\"\n");
  Run();
  // Every usbbkp key is removed from the settings and the unrelated "unique" key is kept.
  EXPECT_EQ(root_.readFile(kVeltInfo), "unique=\"x\"\n");
  std::string sets = root_.readFile("/etc/veltlocalbkp.conf");
  EXPECT_THAT(sets, AllOf(HasSubstr("[MyBackupSet]"), HasSubstr("dest_type=\"usbbkp\""),
                          HasSubstr("dest_id=\"20091231235958-3\""), HasSubstr("dest_share=\"usbbackup\""),
                          HasSubstr("bkp_shares=\"photo,music\""), HasSubstr("last_bkp_time=\"2009/12/31 23:59\""),
                          HasSubstr("last_bkp_result=\"success\"")));
  std::string crontab = root_.readFile("/etc/crontab");
  EXPECT_THAT(crontab, HasSubstr("/usr/velt/bin/veltlocalbkp -a \"MyBackupSet\""));
  // The USB backup job is replaced by a local backup job for the new set, and the ntpdate job
  // survives.
  EXPECT_THAT(crontab, Not(HasSubstr("veltusbbkp")));
  EXPECT_THAT(crontab, HasSubstr("/usr/sbin/ntpdate"));
}

// A local backup sets file, even an empty one, makes the step change nothing: the settings keep
// their USB keys and the old cron job stays.
TEST_F(UsbBackup, ExistingLocalSetsLeaveTheUsbKeysAlone) {
  const std::string veltinfo = "usbbkpshares=\"photo\"\nusbbkpid=\"x\"\nusbbkpresult=\"success\"\n";
  root_.writeFile(kVeltInfo, veltinfo);
  root_.writeFile("/etc/veltlocalbkp.conf", "");
  Run();
  EXPECT_EQ(root_.readFile(kVeltInfo), veltinfo);
  EXPECT_EQ(root_.readFile("/etc/veltlocalbkp.conf"), "");
  EXPECT_THAT(root_.readFile("/etc/crontab"), HasSubstr("veltusbbkp"));
}

TEST_F(UsbBackup, WithoutItsOwnShareListTheSetTakesTheShares) {
  root_.writeFile(kVeltInfo, "usbbkpid=\"\"\nusbbkpresult=\"\"\n");
  Run();
  // Without the share listing the set is still made, empty, and the
  // failure is in the log.
  std::string sets = root_.readFile("/etc/veltlocalbkp.conf");
  // The empty usbbkpid gives an empty last backup time.
  EXPECT_THAT(sets, AllOf(HasSubstr("[MyBackupSet]"), HasSubstr("last_bkp_time=\"\"")));
  // Both empty USB keys are removed, which leaves the settings file empty.
  EXPECT_EQ(root_.readFile(kVeltInfo), "");
}

// --- network backup sets ---------------------------------------------------

TEST(NetBackup, SetsBackUpTheirOwnFolderAndConfigBackupsMoveIntoApp) {
  ApplianceRoot root;
  // The names carry blanks, quotes, a semicolon and command substitutions. Any of them that
  // reached a shell unquoted would split the path or create "/x".
  const std::vector<std::string> names = {"daily", "with blank", "it's", "a;b", "$(touch x)", "`touch x`"};
  std::string conf;
  for (const std::string &name : names) {
    // Every set starts with the share "photo". After conversion its bkp_shares must name the set
    // itself.
    conf += "[" + name + "]\n\tbkp_server=\"nas\"\n\tbkp_shares=\"photo\"\n";
    root.writeFile("/var/services/NetBackup/" + name + "/configbackup.dss", "saved " + name + "\n");
  }
  // Written at 0600 so that the test can check the rewrite keeps the mode.
  root.writeFile("/etc/veltnetbkp.conf", conf, 0600);
  // A set folder that is a link, and a set whose "@app" is a link: both
  // would carry the move somewhere else.
  root.makeFolder("/elsewhere");
  root.writeFile("/elsewhere/configbackup.dss", "outside\n");
  // From /var/services/NetBackup the relative target resolves to /elsewhere. The file reached
  // through this link must not move.
  std::filesystem::create_symlink("../../../elsewhere", root.hostPath("/var/services/NetBackup/linked"));
  root.writeFile("/var/services/NetBackup/applinked/configbackup.dss", "stays\n");
  // This "@app" link resolves to /elsewhere as well, so the set's own file must stay where it is
  // rather than move through the link.
  std::filesystem::create_symlink("../../../../elsewhere", root.hostPath("/var/services/NetBackup/applinked/@app"));
  // A set folder with no config backup must get no "@app" folder.
  root.makeFolder("/var/services/NetBackup/nothing");

  RunStep(root, [] {
    ConvertNetBackupConfig();
    return 0;
  });

  std::string after = root.readFile("/etc/veltnetbkp.conf");
  for (const std::string &name : names) {
    SCOPED_TRACE(name);
    EXPECT_THAT(after, HasSubstr("[" + name + "]\n"));
    EXPECT_THAT(after, HasSubstr("\tbkp_shares=\"" + name + "\"\n"));
    std::string set = "/var/services/NetBackup/" + name;
    // The file moves into "@app" with its contents and is gone from the set folder, and "@app" is
    // created with mode 0777.
    EXPECT_EQ(root.readFileIfExists(set + "/@app/configbackup.dss"), "saved " + name + "\n");
    EXPECT_FALSE(root.exists(set + "/configbackup.dss"));
    EXPECT_EQ(StatusOf(root, (set + "/@app").c_str()).mode, 0777u);
  }
  // No name was run as a command substitution.
  EXPECT_FALSE(root.exists("/x"));
  EXPECT_EQ(root.readFile("/elsewhere/configbackup.dss"), "outside\n");
  EXPECT_EQ(root.readFile("/var/services/NetBackup/applinked/configbackup.dss"), "stays\n");
  EXPECT_FALSE(root.exists("/var/services/NetBackup/nothing/@app"));
  // The rewritten configuration keeps its 0600 mode.
  EXPECT_EQ(StatusOf(root, "/etc/veltnetbkp.conf").mode, 0600u);
}

// The move does not depend on the configuration file: with none present, a set folder's config
// backup still moves into "@app".
TEST(NetBackup, WithoutSetsTheConfigBackupsStillMove) {
  ApplianceRoot root;
  root.writeFile("/var/services/NetBackup/old/configbackup.dss", "saved\n");
  RunStep(root, [] {
    ConvertNetBackupConfig();
    return 0;
  });
  EXPECT_EQ(root.readFileIfExists("/var/services/NetBackup/old/@app/configbackup.dss"), "saved\n");
}

// --- database steps --------------------------------------------------------

struct DatabaseCase {
  const char *name;
  // Build number passed to UPDTInitUpdateFlags; it decides which statements run.
  int build;
  // The exact commands expected, in the order they must be recorded.
  std::vector<std::string> commands;
};

void PrintTo(const DatabaseCase &param, std::ostream *out) { *out << param.name; }

class PgsqlDatabases : public testing::TestWithParam<DatabaseCase> {};

// Each statement runs psql on the photo database as the admin user through su.
const char *const kPhotoTime =
    "/bin/su -l admin -c /usr/velt/pgsql/bin/psql photo -c 'ALTER TABLE photo_image ALTER timetaken TYPE "
    "varchar(64)'";
const char *const kPhotoAdmin =
    "/bin/su -l admin -c /usr/velt/pgsql/bin/psql photo -c 'ALTER TABLE photo_user ADD COLUMN admin bool DEFAULT "
    "false'";
const char *const kVideoComment =
    "/bin/su -l admin -c /usr/velt/pgsql/bin/psql photo -c 'CREATE TABLE video_comment(id serial NOT NULL,path text "
    "NOT NULL,name varchar(100),email varchar(128),comment text,date timestamp,updated char(1),CONSTRAINT "
    "video_comment_pkey PRIMARY KEY (id)) WITH OIDS;ALTER TABLE video_comment OWNER TO admin;'";
const char *const kVideoDesc =
    "/bin/su -l admin -c /usr/velt/pgsql/bin/psql photo -c 'CREATE TABLE video_desc(id serial NOT NULL,path text NOT "
    "NULL, title text, description text,updated char(1),CONSTRAINT video_pkey PRIMARY KEY (id),CONSTRAINT "
    "video_path_key UNIQUE (path)) WITH OIDS;ALTER TABLE video_desc OWNER TO admin;'";
const char *const kDrop = "/bin/su -l admin -c /usr/velt/pgsql/bin/dropdb mediaserver";
const char *const kIndex = "/usr/velt/bin/veltindex -R all";

// One pg_dump per database, always in this order.
std::vector<std::string> Dumps() {
  std::vector<std::string> dumps;
  for (const char *database : {"photo", "download", "surveillance", "roundcubemail"})
    dumps.push_back(std::string("/usr/velt/pgsql/bin/pg_dump -C -o -U admin ") + database);
  return dumps;
}

// Concatenates the parts in order; Join({{"a"}, {"b", "c"}}) gives {"a", "b", "c"}.
std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto &part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_P(PgsqlDatabases, RunsTheStatementsOfTheRunningBuild) {
  const DatabaseCase param = GetParam();
  ApplianceRoot root;
  root.installStandIn("/bin/su");
  root.installStandIn("/usr/velt/pgsql/bin/pg_dump", 0, "-- dump\n");
  root.installStandIn("/usr/velt/bin/veltindex");
  RunStep(root, [&param] {
    // Cleared before the flags are derived, so only the flags for param.build take effect.
    gUpdateFlags = {};
    UPDTInitUpdateFlags(param.build);
    return UpdatePgsqlDatabases();
  });
  EXPECT_EQ(root.recordedCommands(), param.commands);
  // Dumps are expected only for builds up to 882, written one .sql file per database under
  // /volume1/.@pgsql_upgrade with the dump command's output.
  bool dumped = param.build <= 882;
  EXPECT_EQ(root.exists("/volume1/.@pgsql_upgrade/photo.sql"), dumped);
  if (dumped) {
    EXPECT_EQ(root.readFile("/volume1/.@pgsql_upgrade/roundcubemail.sql"), "-- dump\n");
  }
}

// Builds 401 and 425 add statements before the drop (401 all four, 425 only the two video tables);
// 400 and 482 only drop; 868 only dumps; and 883 only runs the index command.
INSTANTIATE_TEST_SUITE_P(
    Builds, PgsqlDatabases,
    testing::Values(DatabaseCase{"Build400", 400, Join({{kDrop}, Dumps(), {kIndex}})},
                    DatabaseCase{
                        "Build401", 401,
                        Join({{kPhotoTime, kPhotoAdmin, kVideoComment, kVideoDesc, kDrop}, Dumps(), {kIndex}})},
                    DatabaseCase{"Build425", 425, Join({{kVideoComment, kVideoDesc, kDrop}, Dumps(), {kIndex}})},
                    DatabaseCase{"Build482", 482, Join({{kDrop}, Dumps(), {kIndex}})},
                    DatabaseCase{"Build868", 868, Join({Dumps(), {kIndex}})}, DatabaseCase{"Build883", 883, {kIndex}}),
    [](const auto &info) { return std::string(info.param.name); });

// Each volume name must be passed as a single path, so that every dump lands inside that exact
// folder.
TEST(PgsqlDatabaseDumps, HostileVolumeNamesStayOnePath) {
  ApplianceRoot root;
  root.installStandIn("/bin/su");
  root.installStandIn("/usr/velt/pgsql/bin/pg_dump", 0, "-- dump\n");
  root.installStandIn("/usr/velt/bin/veltindex");
  for (const char *volume : {"/volume 1", "/vol'ume", "/vol;ume", "/$(touch x)", "/`touch x`"}) {
    SCOPED_TRACE(volume);
    root.makeFolder(volume);
    RunStep(root, [volume] {
      gUpdateFlags = {};
      gUpdateFlags.dumpDatabases = 1;
      // Sets the volume directly instead of deriving it from a build; snprintf truncates to the
      // buffer size.
      std::snprintf(gszVolume, sizeof gszVolume, "%s", volume);
      return UpdatePgsqlDatabases();
    });
    EXPECT_EQ(root.readFileIfExists(std::string(volume) + "/.@pgsql_upgrade/surveillance.sql"), "-- dump\n");
  }
  EXPECT_FALSE(root.exists("/x"));
  // "/vol" is what a path cut at the quote or the semicolon would name.
  EXPECT_FALSE(root.exists("/vol"));
}

}  // namespace
