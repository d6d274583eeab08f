// Crontab schedules: the job lines written into and read from a realistic
// "/etc/crontab" inside a throwaway appliance root, and the daemon's reload.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "approot/appliance_root.h"
#include "schedule_calls.h"
#include "velt/schedule.h"
#include "vlib/error.h"

namespace {

using approot::ApplianceRoot;

// Comments, a blank line, another job and no final line break.
constexpr const char *kCrontab =
    "# /etc/crontab: system-wide crontab\n"
    "#minute\thour\tmday\tmonth\twday\twho\tcommand\n"
    "\n"
    "0\t3\t*\t*\t*\troot\t/usr/velt/bin/ntpdate pool\n"
    "15\t1-23/2\t*\t*\t1,3\troot\t/usr/velt/bin/netbkp 'set one'";

void PrepareRoot(ApplianceRoot &root) { PrepareCron(root, kCrontab); }

struct SetCase {
  const char *name;
  VELTSCHEDULE schedule;
  std::string expectedCrontab;
};

void PrintTo(const SetCase &param, std::ostream *out) { *out << param.name; }

class ScheduleSet : public testing::TestWithParam<SetCase> {};

// A successful set must both rewrite the crontab and run exactly one reload of pid 4321.
TEST_P(ScheduleSet, WritesTheJobLineAndReloads) {
  ApplianceRoot root;
  PrepareRoot(root);
  VELTSCHEDULE schedule = GetParam().schedule;
  auto result = root.runBody([&schedule] { return VELTScheduleSet(&schedule) == 0 ? 0 : 1; });
  ASSERT_EQ(result.exitStatus, 0);
  EXPECT_EQ(root.readFile("/etc/crontab"), GetParam().expectedCrontab);
  EXPECT_EQ(root.recordedCommands(), std::vector<std::string>{"/bin/kill -HUP 4321"});
}

// kHead is kCrontab up to and including the ntpdate line, with its newline; kSetOne is the last
// job, which has no final newline.
const std::string kHead =
    "# /etc/crontab: system-wide crontab\n#minute\thour\tmday\tmonth\twday\twho\tcommand\n\n"
    "0\t3\t*\t*\t*\troot\t/usr/velt/bin/ntpdate pool\n";
const std::string kSetOne = "15\t1-23/2\t*\t*\t1,3\troot\t/usr/velt/bin/netbkp 'set one'";

// An appended job first gets the newline that kSetOne lacks. Weekday bit i writes day i, so 127
// writes "*", 0x41 writes "0,6" and 0x3E writes "1,2,3,4,5". Equal start and end hours with
// interval 0 write a single hour, "2". Hours 1 to 13 with interval 4 write "1-13/4", and interval
// 1 still writes "/1". A job with a matching command is replaced where it stands, and shell text
// is written as it was given.
INSTANTIATE_TEST_SUITE_P(
    Jobs, ScheduleSet,
    testing::Values(
        SetCase{"DailyAppendedAtTheEnd", Schedule(127, 2, 2, 0, 30, "/usr/velt/bin/localbkp two"),
                (std::string(kHead + kSetOne + "\n30\t2\t*\t*\t*\troot\t/usr/velt/bin/localbkp two\n"))},
        SetCase{"WeekendEveryFourHours", Schedule(0x41, 1, 13, 4, 0, "/usr/velt/bin/localbkp three"),
                (std::string(kHead + kSetOne + "\n0\t1-13/4\t*\t*\t0,6\troot\t/usr/velt/bin/localbkp three\n"))},
        SetCase{"ExistingJobReplacedInPlace", Schedule(0x3E, 22, 22, 3, 5, "/usr/velt/bin/ntpdate pool"),
                (std::string("# /etc/crontab: system-wide crontab\n#minute\thour\tmday\tmonth\twday\twho\tcommand\n"
                             "\n5\t22\t*\t*\t1,2,3,4,5\troot\t/usr/velt/bin/ntpdate pool\n" +
                             kSetOne))},
        SetCase{"ShellTextStaysInItsField",
                Schedule(1, 0, 23, 1, 59, "/bin/backup \"a b\" ; echo $(id) # not a comment"),
                (std::string(kHead + kSetOne +
                             "\n59\t0-23/1\t*\t*\t0\troot\t/bin/backup \"a b\" ; echo $(id) # not a comment\n"))}),
    [](const auto &info) { return std::string(info.param.name); });

// code holds a VLIB error code, and the test compares only its value shifted right by 8.
struct RefusedCase {
  const char *name;
  VELTSCHEDULE schedule;
  int code;
};

void PrintTo(const RefusedCase &param, std::ostream *out) { *out << param.name; }

class ScheduleRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(ScheduleRefused, LeavesTheCrontabAndTheDaemonAlone) {
  ApplianceRoot root;
  PrepareRoot(root);
  VELTSCHEDULE schedule = GetParam().schedule;
  // A set that succeeds by mistake returns 0, which matches only if the expected code shifted
  // right by 8 is also 0.
  auto result = root.runBody([&schedule] { return VELTScheduleSet(&schedule) == -1 ? VLIBErrGet() >> 8 : 0; });
  EXPECT_EQ(result.exitStatus, GetParam().code >> 8);
  EXPECT_EQ(root.readFile("/etc/crontab"), kCrontab);
  // PrepareRoot creates no command log, so the log is read only if it exists, and it must not
  // record any reload.
  EXPECT_EQ(root.readFileIfExists("/.approot/commands.log").value_or(""), "");
}

// Refused inputs: weekday bit 7 with no bit in the low seven, an end hour before the start, hour
// 24 or -1, a step of 24, minute 60, a command that is empty or only blanks, and a newline or
// carriage return that would break the line. The 1010-character command is refused as a size error
// rather than a bad parameter.
INSTANTIATE_TEST_SUITE_P(
    Records, ScheduleRefused,
    testing::Values(RefusedCase{"NoWeekday", Schedule(0x80, 1, 1, 0, 0, "/bin/job"), VLIB_ERR_BAD_PARAMETER},
                    RefusedCase{"HourEndBeforeStart", Schedule(1, 5, 4, 0, 0, "/bin/job"), VLIB_ERR_BAD_PARAMETER},
                    RefusedCase{"Hour24", Schedule(1, 0, 24, 1, 0, "/bin/job"), VLIB_ERR_BAD_PARAMETER},
                    RefusedCase{"NegativeHour", Schedule(1, -1, 3, 1, 0, "/bin/job"), VLIB_ERR_BAD_PARAMETER},
                    RefusedCase{"StepOf24", Schedule(1, 0, 23, 24, 0, "/bin/job"), VLIB_ERR_BAD_PARAMETER},
                    RefusedCase{"Minute60", Schedule(1, 0, 0, 0, 60, "/bin/job"), VLIB_ERR_BAD_PARAMETER},
                    RefusedCase{"EmptyCommand", Schedule(1, 0, 0, 0, 0, ""), VLIB_ERR_BAD_PARAMETER},
                    RefusedCase{"BlanksOnlyCommand", Schedule(1, 0, 0, 0, 0, " \t "), VLIB_ERR_BAD_PARAMETER},
                    RefusedCase{"NewlineAddsALine", Schedule(1, 0, 0, 0, 0, "/bin/job\n* * * * * root /bin/evil"),
                                VLIB_ERR_BAD_PARAMETER},
                    RefusedCase{"CarriageReturn", Schedule(1, 0, 0, 0, 0, "/bin/job\r"), VLIB_ERR_BAD_PARAMETER},
                    RefusedCase{"LineLongerThan1023", Schedule(1, 0, 0, 0, 0, std::string(1010, 'x').c_str()),
                                VLIB_ERR_BUFFER_SIZE}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScheduleSetNull, IsRefused) {
  ApplianceRoot root;
  // A null record must return -1 and set VLIB_ERR_BAD_PARAMETER; the resulting true arrives as
  // exit status 1.
  auto result = root.runBody([] { return VELTScheduleSet(nullptr) == -1 && VLIBErrGet() == VLIB_ERR_BAD_PARAMETER; });
  EXPECT_EQ(result.exitStatus, 1);
}

// A job whose line is long (a command of a few hundred characters) is found
// and replaced like any other.
TEST(ScheduleSetLongLine, ReplacesIt) {
  ApplianceRoot root;
  PrepareRoot(root);
  std::string command = "/usr/velt/bin/netbkp " + std::string(300, 'q');
  auto result = root.runBody([&command] {
    VELTSCHEDULE first = Schedule(127, 1, 1, 0, 0, command.c_str());
    VELTSCHEDULE second = Schedule(2, 4, 4, 0, 10, command.c_str());
    return VELTScheduleSet(&first) == 0 && VELTScheduleSet(&second) == 0 ? 0 : 1;
  });
  ASSERT_EQ(result.exitStatus, 0);
  // The second set replaces the 300-character job rather than adding a second line: weekdays 2
  // writes "1", at hour 4 and minute 10.
  EXPECT_EQ(root.readFile("/etc/crontab"), kHead + kSetOne + "\n10\t4\t*\t*\t1\troot\t" + command + "\n");
}

struct GetCase {
  const char *name;
  const char *line;
  int result;
  // runsPerDay is how many times a day the hour field fires; "1-13/4" fires at 1, 5, 9 and 13,
  // which is 4.
  int weekdays = 0, hourStart = 0, hourEnd = 0, hourInterval = 0, minute = 0, runsPerDay = 0;
};

void PrintTo(const GetCase &param, std::ostream *out) { *out << param.name; }

class ScheduleGet : public testing::TestWithParam<GetCase> {};

TEST_P(ScheduleGet, ParsesTheJobLine) {
  ApplianceRoot root;
  // The comment line above the job mentions the command, so a match there would be a match outside
  // the command field.
  root.writeFile("/etc/crontab", std::string("# job /usr/velt/bin/job in a comment\n") + GetParam().line + "\n");
  GetCase expected = GetParam();
  auto result = root.runBody([&expected] {
    VELTSCHEDULE schedule{};
    int got = VELTScheduleGet("/usr/velt/bin/job", &schedule);
    // A wrong result is returned as 10 plus the result, so the failure shows which result came
    // back.
    if (got != expected.result) return 10 + got;
    // When the expected result is not 1, only the return value is checked, because no fields are
    // filled.
    if (got != 1) return 0;
    bool same = schedule.weekdays == expected.weekdays && schedule.hourStart == expected.hourStart &&
                schedule.hourEnd == expected.hourEnd && schedule.hourInterval == expected.hourInterval &&
                schedule.minute == expected.minute && schedule.runsPerDay == expected.runsPerDay &&
                std::strcmp(schedule.command, "/usr/velt/bin/job --all 'x y'") == 0;
    return same ? 0 : 1;
  });
  EXPECT_EQ(result.exitStatus, 0);
}

// "1,7,9" reads as weekdays 2, bit 1 only, and "3,3" sets bit 3 once, giving 8. Hours of three
// digits, above 23, or in reversed or malformed ranges make the get fail with -1. Letters in the
// hour field, or a line with no time fields, make the line no job at all, so the result is 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScheduleGet,
    testing::Values(GetCase{"EveryDay", "30\t2\t*\t*\t*\troot\t/usr/velt/bin/job --all 'x y'", 1, 127, 2, 2, 0, 30, 1},
                    GetCase{"StepAndWeekend", "0\t1-13/4\t*\t*\t0,6\troot\t/usr/velt/bin/job --all 'x y'", 1, 0x41, 1,
                            13, 4, 0, 4},
                    GetCase{"SpacesAsSeparators", "5 7 * * 2 root /usr/velt/bin/job --all 'x y'", 1, 4, 7, 7, 0, 5, 1},
                    GetCase{"SundayAsSevenAndAnUnknownDay", "0\t3\t*\t*\t1,7,9\troot\t/usr/velt/bin/job --all 'x y'", 1,
                            2, 3, 3, 0, 0, 1},
                    GetCase{"RepeatedDay", "0\t3\t*\t*\t3,3\troot\t/usr/velt/bin/job --all 'x y'", 1, 8, 3, 3, 0, 0, 1},
                    GetCase{"NoSuchJob", "0\t3\t*\t*\t*\troot\t/usr/velt/bin/other", 0},
                    GetCase{"PlainHourOfThreeDigits", "0\t123\t*\t*\t*\troot\t/usr/velt/bin/job", -1},
                    GetCase{"Hour25", "0\t25\t*\t*\t*\troot\t/usr/velt/bin/job", -1},
                    GetCase{"RangePast23", "0\t1-24/2\t*\t*\t*\troot\t/usr/velt/bin/job", -1},
                    GetCase{"RangeEndingBeforeItStarts", "0\t5-3/2\t*\t*\t*\troot\t/usr/velt/bin/job", -1},
                    GetCase{"MalformedRange", "0\t1-/2\t*\t*\t*\troot\t/usr/velt/bin/job", -1},
                    GetCase{"LettersInTheHoursAreNoJob", "0\tx-y/z\t*\t*\t*\troot\t/usr/velt/bin/job", 0},
                    GetCase{"CommandWithoutTheTimeFieldsIsNoJob", "/usr/velt/bin/job", 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScheduleGetMissingCrontab, Fails) {
  ApplianceRoot root;
  auto result = root.runBody([] {
    VELTSCHEDULE schedule{};
    // With no crontab, a get fails with -1, and a null command also fails with -1.
    return VELTScheduleGet("/bin/job", &schedule) == -1 && VELTScheduleGet(nullptr, &schedule) == -1 ? 0 : 1;
  });
  EXPECT_EQ(result.exitStatus, 0);
}

// A job written and read back is the same job.
TEST(ScheduleRoundTrip, KeepsEveryField) {
  ApplianceRoot root;
  PrepareRoot(root);
  auto result = root.runBody([] {
    for (int weekdays : {1, 0x41, 0x7E, 127}) {
      for (auto [start, end, step] : {std::tuple{0, 23, 1}, std::tuple{6, 18, 5}, std::tuple{9, 9, 0}}) {
        // The minute changes with each combination, for example (0x41 + 6) % 60 = 11. Each set
        // uses the same command, so it replaces the previous line before it is read back.
        VELTSCHEDULE written = Schedule(weekdays, start, end, step, (weekdays + start) % 60, "/bin/job 'a;b'");
        VELTSCHEDULE read{};
        if (VELTScheduleSet(&written) != 0 || VELTScheduleGet("/bin/job 'a;b'", &read) != 1) return 1;
        if (read.weekdays != weekdays || read.hourStart != start || read.hourEnd != end || read.hourInterval != step ||
            read.minute != written.minute || std::strcmp(read.command, written.command))
          return 2;
      }
    }
    return 0;
  });
  EXPECT_EQ(result.exitStatus, 0);
}

struct RemoveCase {
  const char *name;
  const char *command;
  std::string expected;
};

void PrintTo(const RemoveCase &param, std::ostream *out) { *out << param.name; }

class ScheduleRemove : public testing::TestWithParam<RemoveCase> {};

TEST_P(ScheduleRemove, DropsTheJobLineAndReloads) {
  ApplianceRoot root;
  PrepareRoot(root);
  const char *command = GetParam().command;
  auto result = root.runBody([command] { return VELTScheduleRemove(command); });
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(root.readFile("/etc/crontab"), GetParam().expected);
  EXPECT_EQ(root.recordedCommands(), std::vector<std::string>{"/bin/kill -HUP 4321"});
}

// Removing the last line takes its missing newline with it, so kHead is left.
// "/usr/velt/bin/ntpdate" also removes the "ntpdate pool" line. A command with no job leaves the
// crontab byte for byte as it was, and the reload still runs.
INSTANTIATE_TEST_SUITE_P(
    Jobs, ScheduleRemove,
    testing::Values(
        RemoveCase{"LastLineWithoutBreak", "/usr/velt/bin/netbkp 'set one'", kHead},
        RemoveCase{"FirstJob", "/usr/velt/bin/ntpdate",
                   "# /etc/crontab: system-wide crontab\n#minute\thour\tmday\tmonth\twday\twho\tcommand\n\n" + kSetOne},
        RemoveCase{"NoSuchJob", "/bin/none", kCrontab}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScheduleRemoveRefused, EmptyOrNullCommand) {
  ApplianceRoot root;
  PrepareRoot(root);
  // An empty or null command is refused with -1 and leaves the crontab unchanged.
  auto result = root.runBody([] { return VELTScheduleRemove("") == -1 && VELTScheduleRemove(nullptr) == -1 ? 0 : 1; });
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(root.readFile("/etc/crontab"), kCrontab);
}

// Every job line holds "root" in its user field and numbers in its time
// fields; a comment may be indented.
constexpr const char *kJobs =
    "# nightly jobs\n"
    "0\t3\t*\t*\t*\troot\t/usr/bin/keep-me --nightly\n"
    "\t# 15 4 * * * root /usr/bin/old-job\n"
    "15\t4\t*\t*\t*\troot\t/usr/bin/backup --all\n";

enum class JobCall { kSet, kRemove, kGet };

struct CommandFieldCase {
  const char *name;
  JobCall call;
  const char *command;
  std::string expectedCrontab;  // after a set or a remove
  int expectedGet = 0;          // the result of a get
};

void PrintTo(const CommandFieldCase &param, std::ostream *out) { *out << param.name; }

class JobByCommandField : public testing::TestWithParam<CommandFieldCase> {};

// A job is found by its command field only: text of the time or user fields
// or of a comment names no job.
TEST_P(JobByCommandField, LeavesOtherLinesAlone) {
  const CommandFieldCase &param = GetParam();
  ApplianceRoot root;
  PrepareRoot(root);
  root.writeFile("/etc/crontab", kJobs);
  auto result = root.runBody([&param] {
    // The record is built for every call type; a get overwrites it, and a remove uses only the
    // command.
    VELTSCHEDULE schedule = Schedule(127, 2, 2, 0, 30, param.command);
    switch (param.call) {
      case JobCall::kSet:
        return VELTScheduleSet(&schedule) == 0 ? 0 : 1;
      case JobCall::kRemove:
        return VELTScheduleRemove(param.command) == 0 ? 0 : 1;
      case JobCall::kGet:
        // Adding 10 keeps a -1 from being passed through the exit status as 255, so -1, 0 and 1
        // arrive as 9, 10 and 11.
        return VELTScheduleGet(param.command, &schedule) + 10;
    }
    // This is reached only if call holds a value outside the enum.
    return 2;
  });
  if (param.call == JobCall::kGet) {
    EXPECT_EQ(result.exitStatus, param.expectedGet + 10);
  } else {
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(root.readFile("/etc/crontab"), param.expectedCrontab);
  }
}

const std::string kKeepMe = "0\t3\t*\t*\t*\troot\t/usr/bin/keep-me --nightly\n";

// Setting "root" appends a job whose command is "root", even though every user field already holds
// that text. Removing "root", or text that appears in the indented comment, changes nothing.
// Removing "/usr/bin/backup" drops the "backup --all" job but keeps the comment above it. Neither
// user-field text nor hour-field text is found by a get.
INSTANTIATE_TEST_SUITE_P(
    Calls, JobByCommandField,
    testing::Values(CommandFieldCase{"SetUserFieldTextAddsAJob", JobCall::kSet, "root",
                                     std::string(kJobs) + "30\t2\t*\t*\t*\troot\troot\n"},
                    CommandFieldCase{"RemoveUserFieldTextKeepsEveryLine", JobCall::kRemove, "root", kJobs},
                    CommandFieldCase{"RemoveTextOfAnIndentedComment", JobCall::kRemove, "/usr/bin/old-job", kJobs},
                    CommandFieldCase{"RemoveFindsTheJobAfterTheComment", JobCall::kRemove, "/usr/bin/backup",
                                     "# nightly jobs\n" + kKeepMe + "\t# 15 4 * * * root /usr/bin/old-job\n"},
                    CommandFieldCase{
                        "SetReplacesTheJobInPlace", JobCall::kSet, "/usr/bin/keep-me --nightly",
                        "# nightly jobs\n30\t2\t*\t*\t*\troot\t/usr/bin/keep-me --nightly\n"
                        "\t# 15 4 * * * root /usr/bin/old-job\n15\t4\t*\t*\t*\troot\t/usr/bin/backup --all\n"},
                    CommandFieldCase{"GetUserFieldText", JobCall::kGet, "root", "", 0},
                    CommandFieldCase{"GetHourFieldText", JobCall::kGet, "\t4\t", "", 0},
                    CommandFieldCase{"GetTheJob", JobCall::kGet, "/usr/bin/keep-me", "", 1}),
    [](const auto &info) { return std::string(info.param.name); });

// Jobs whose commands begin alike: a job is its whole command, never a
// longer program name or a mention later in another job's command.
constexpr const char *kLookalikes =
    "0\t1\t*\t*\t*\troot\t/usr/bin/x2\n"
    "0\t2\t*\t*\t*\troot\t/usr/bin/y # /usr/bin/x\n"
    "0\t3\t*\t*\t*\troot\t/usr/bin/y /usr/bin/x\n"
    "0\t4\t*\t*\t*\troot\t/usr/bin/x\n"
    "0\t5\t*\t*\t*\troot\t/usr/bin/x --other-job\n";

// kLookalikes without the line of the given hour.
std::string LookalikesWithout(int hour) {
  std::string kept;
  std::string_view rest(kLookalikes);
  // Each pass cuts one line, with its newline, from the front. kLookalikes ends with a newline, so
  // every line is looked at.
  for (size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
    std::string_view line = rest.substr(0, end + 1);
    // Each line starts "0\t" followed by a one-digit hour and a tab, so the two characters from
    // offset 2 identify the line. Hour 0 matches no line and keeps them all.
    if (line.substr(2, 2) != std::to_string(hour) + "\t") kept += line;
  }
  return kept;
}

struct WholeCommandCase {
  const char *name;
  const char *command;
  int hour;  // of the job's line; 0: the command has none
};

void PrintTo(const WholeCommandCase &param, std::ostream *out) { *out << param.name; }

class JobByWholeCommand : public testing::TestWithParam<WholeCommandCase> {};

TEST_P(JobByWholeCommand, GetSetAndRemoveTouchOnlyItsLine) {
  const WholeCommandCase &param = GetParam();
  ApplianceRoot root;
  PrepareRoot(root);
  root.writeFile("/etc/crontab", kLookalikes);
  auto got = root.runBody([&param] {
    VELTSCHEDULE schedule{};
    int found = VELTScheduleGet(param.command, &schedule);
    // A found job returns its start hour. A result of 0 returns 100, and -1 returns 99.
    return found == 1 ? schedule.hourStart : 100 + found;
  });
  EXPECT_EQ(got.exitStatus, param.hour == 0 ? 100 : param.hour);

  // A remove that finds nothing still returns 0, and then the crontab must be left unchanged.
  auto removed = root.runBody([&param] { return VELTScheduleRemove(param.command); });
  ASSERT_EQ(removed.exitStatus, 0);
  EXPECT_EQ(root.readFile("/etc/crontab"), LookalikesWithout(param.hour));

  root.writeFile("/etc/crontab", kLookalikes);
  auto set = root.runBody([&param] {
    VELTSCHEDULE schedule = Schedule(127, 9, 9, 0, 30, param.command);
    return VELTScheduleSet(&schedule);
  });
  ASSERT_EQ(set.exitStatus, 0);
  std::string line = std::string("30\t9\t*\t*\t*\troot\t") + param.command + "\n";
  std::string expected = kLookalikes;
  // A command with no line gets a new line at the end. Otherwise its line, located by its
  // "0\t<hour>\t" start, is replaced in place up to and including its newline.
  if (param.hour == 0) {
    expected += line;
  } else {
    size_t at = expected.find(std::string("0\t") + std::to_string(param.hour) + "\t");
    expected.replace(at, expected.find('\n', at) + 1 - at, line);
  }
  EXPECT_EQ(root.readFile("/etc/crontab"), expected);
}

// A lookup matches whole commands only: "/usr/bin/x" is the hour-4 line and not "x2" or "x
// --other-job", "/usr/bin/y /usr/bin/x" is its own job, and neither a path prefix nor another
// job's arguments names any job.
INSTANTIATE_TEST_SUITE_P(Lookalikes, JobByWholeCommand,
                         testing::Values(WholeCommandCase{"AfterALongerName", "/usr/bin/x", 4},
                                         WholeCommandCase{"LongerNameItself", "/usr/bin/x2", 1},
                                         WholeCommandCase{"WithItsArguments", "/usr/bin/x --other-job", 5},
                                         WholeCommandCase{"ProgramOnlyMentionedInOthers", "/usr/bin/y /usr/bin/x", 3},
                                         WholeCommandCase{"PrefixOfAProgramName", "/usr/bin/", 0},
                                         WholeCommandCase{"ArgumentsOfAnotherJob", "--other-job", 0}),
                         [](const auto &info) { return std::string(info.param.name); });

// Lines of every shape cron reads, each between a comment and another job:
// whether the line is the job of "/usr/bin/x" decides what Get, Remove and
// Set do with it.
struct CronLineCase {
  const char *name;
  const char *line;
  bool isTheJob;
  int get;            // the result of a get
  int hourStart = 0;  // read by a get of 1
  int runsPerDay = 0;
};

void PrintTo(const CronLineCase &param, std::ostream *out) { *out << param.name; }

class CronLine : public testing::TestWithParam<CronLineCase> {};

constexpr const char *kCronLineBefore = "# m h dom mon dow user command\n";
constexpr const char *kCronLineAfter = "0\t3\t*\t*\t*\troot\t/usr/bin/keep\n";

TEST_P(CronLine, GetRemoveAndSetReadItAsCronDoes) {
  const CronLineCase &param = GetParam();
  // The line under test sits between a comment and another job, so a remove or set that runs past
  // the line would change those neighbours.
  const std::string crontab = std::string(kCronLineBefore) + param.line + "\n" + kCronLineAfter;
  ApplianceRoot root;
  PrepareRoot(root);
  root.writeFile("/etc/crontab", crontab);

  auto got = root.runBody([&param] {
    VELTSCHEDULE schedule{};
    int found = VELTScheduleGet("/usr/bin/x", &schedule);
    if (found != 1) return 10 + found;
    bool same = schedule.hourStart == param.hourStart && schedule.runsPerDay == param.runsPerDay &&
                std::strncmp(schedule.command, "/usr/bin/x", 10) == 0;
    // A match returns 11, the same as 10 plus 1, so a correct read and a plain result of 1 are
    // indistinguishable; any field mismatch returns 20.
    return same ? 11 : 20;
  });
  EXPECT_EQ(got.exitStatus, 10 + param.get);

  auto removed = root.runBody([] { return VELTScheduleRemove("/usr/bin/x"); });
  ASSERT_EQ(removed.exitStatus, 0);
  // Only a line that is the job is removed; any other line leaves the crontab exactly as it was.
  EXPECT_EQ(root.readFile("/etc/crontab"), param.isTheJob ? std::string(kCronLineBefore) + kCronLineAfter : crontab);

  root.writeFile("/etc/crontab", crontab);
  auto set = root.runBody([] {
    VELTSCHEDULE schedule = Schedule(127, 9, 9, 0, 30, "/usr/bin/x");
    return VELTScheduleSet(&schedule);
  });
  ASSERT_EQ(set.exitStatus, 0);
  const std::string job = "30\t9\t*\t*\t*\troot\t/usr/bin/x\n";
  // The job's line is rewritten in place, while any other line stays as it is and the new job is
  // appended after kCronLineAfter.
  EXPECT_EQ(root.readFile("/etc/crontab"), param.isTheJob ? kCronLineBefore + job + kCronLineAfter : crontab + job);
}

// Runs of blanks and tabs, and month and day names, parse as cron parses them. "@daily" reads as
// hour 0 once a day and "@hourly" as 24 runs. "@reboot" and "@monthly" give -1 on a get, yet
// remove and set still treat the line as the job. An unknown "@" word, an "=" assignment, a
// missing user field, "?" and a name in the hour field are not the job.
INSTANTIATE_TEST_SUITE_P(
    Lines, CronLine,
    testing::Values(CronLineCase{"TwoBlanksBeforeTheCommand", "7 4 * * * root  /usr/bin/x", true, 1, 4, 1},
                    CronLineCase{"TabsBeforeTheCommand", "7\t4\t*\t*\t*\troot\t\t/usr/bin/x", true, 1, 4, 1},
                    CronLineCase{"RunsOfBlanksAndTabs", "  7 \t4  *\t*\t *  root \t /usr/bin/x --all", true, 1, 4, 1},
                    CronLineCase{"ListsRangesStepsAndNames", "*/5 1-13/4 1,15 jan-JUN,dec mon-fri root /usr/bin/x",
                                 true, 1, 1, 4},
                    CronLineCase{"RebootWithTheCommand", "@reboot root /usr/bin/x", true, -1},
                    CronLineCase{"MonthlyWithTheCommand", "@monthly\troot\t/usr/bin/x", true, -1},
                    CronLineCase{"DailyWithTheCommand", "@daily root /usr/bin/x", true, 1, 0, 1},
                    CronLineCase{"HourlyWithTheCommand", "@hourly\troot  /usr/bin/x", true, 1, 0, 24},
                    CronLineCase{"RebootOfAnotherCommand", "@reboot root /bin/sh -c a b /usr/bin/x", false, 0},
                    CronLineCase{"UnknownTimeWord", "@often root /usr/bin/x", false, 0},
                    CronLineCase{"TimeWordSetAsAVariable", "@reboot = root /usr/bin/x", false, 0},
                    CronLineCase{"EnvironmentLineOfSevenWords", "PATH=/a b c d e f /usr/bin/x", false, 0},
                    CronLineCase{"TimeWordSetWithATab", "@daily\t=root /usr/bin/x", false, 0},
                    CronLineCase{"CommentedJob", "\t# 7 4 * * * root /usr/bin/x", false, 0},
                    CronLineCase{"NoUserField", "7 4 * * * /usr/bin/x", false, 0},
                    CronLineCase{"NotATimeField", "7 4 ? * * root /usr/bin/x", false, 0},
                    CronLineCase{"NameInTheHourField", "7 mon * * * root /usr/bin/x", false, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// cron hands the shell the command without the blanks before it, so a
// command given with leading blanks is the same job as without them.
TEST(ScheduleSetBlankLedCommand, KeepsOneLine) {
  ApplianceRoot root;
  PrepareRoot(root);
  root.writeFile("/etc/crontab", kCronLineAfter);
  auto result = root.runBody([] {
    VELTSCHEDULE first = Schedule(127, 1, 1, 0, 0, "  /usr/bin/keep");
    VELTSCHEDULE second = Schedule(127, 2, 2, 0, 0, "  /usr/bin/keep");
    return VELTScheduleSet(&first) == 0 && VELTScheduleSet(&second) == 0 ? 0 : 1;
  });
  ASSERT_EQ(result.exitStatus, 0);
  // Both sets hit the same line, and the field keeps the two leading blanks as they were given.
  EXPECT_EQ(root.readFile("/etc/crontab"), "0\t2\t*\t*\t*\troot\t  /usr/bin/keep\n");
}

// Commands as cron reads them: it runs no job of a crontab where a command
// passes 998 characters, hands the shell only what precedes a "%" that no
// backslash escapes, and reads "\%" as "%" and "\\" as "\" (a backslash
// before any other byte stays). A command is written so that cron hands
// the shell exactly that text, and is then read back and found again by
// that text; or it is refused, and the crontab and the daemon are left
// alone.
struct CronCommandCase {
  const char *name;
  std::string command;
  std::string field;  // as written; empty: refused
  int code = 0;       // of a refusal
};

void PrintTo(const CronCommandCase &param, std::ostream *out) { *out << param.name; }

class CronCommand : public testing::TestWithParam<CronCommandCase> {};

TEST_P(CronCommand, IsWrittenAsCronRunsItOrRefused) {
  const CronCommandCase &param = GetParam();
  ApplianceRoot root;
  PrepareRoot(root);
  // The log is emptied so that a refused set can be checked against an empty list of recorded
  // commands.
  root.writeFile("/.approot/commands.log", "");
  auto set = root.runBody([&param] {
    VELTSCHEDULE schedule = Schedule(127, 2, 2, 0, 30, param.command.c_str());
    return VELTScheduleSet(&schedule) == 0 ? 0 : VLIBErrGet() >> 8;
  });
  EXPECT_EQ(set.exitStatus, param.code >> 8);
  auto get = root.runBody([&param] {
    VELTSCHEDULE schedule{};
    int found = VELTScheduleGet(param.command.c_str(), &schedule);
    // A refused command must not be found at all, so a get result of 0 gives 10.
    if (found != 1) return 10 + found;
    // A get returns the caller's text, not the escaped field stored in the crontab.
    return schedule.hourStart == 2 && schedule.command == param.command ? 0 : 1;
  });
  if (param.field.empty()) {
    EXPECT_EQ(get.exitStatus, 10);
    EXPECT_EQ(root.readFile("/etc/crontab"), kCrontab);
    EXPECT_EQ(root.recordedCommands(), std::vector<std::string>{});
    return;
  }
  EXPECT_EQ(get.exitStatus, 0);
  // kCrontab has no final newline, so the first set adds one, and a remove leaves it in place.
  const std::string before = std::string(kCrontab) + "\n";
  EXPECT_EQ(root.readFile("/etc/crontab"), before + "30\t2\t*\t*\t*\troot\t" + param.field + "\n");

  auto setAgain = root.runBody([&param] {
    VELTSCHEDULE schedule = Schedule(1, 4, 4, 0, 5, param.command.c_str());
    return VELTScheduleSet(&schedule);
  });
  EXPECT_EQ(setAgain.exitStatus, 0);
  // The second set rewrites the same line: weekdays 1 writes "0", at hour 4 and minute 5.
  EXPECT_EQ(root.readFile("/etc/crontab"), before + "5\t4\t*\t*\t0\troot\t" + param.field + "\n");

  auto removed = root.runBody([&param] { return VELTScheduleRemove(param.command.c_str()); });
  EXPECT_EQ(removed.exitStatus, 0);
  EXPECT_EQ(root.readFile("/etc/crontab"), before);
}

// "/usr/bin/x " and then x's up to length characters.
std::string CommandOf(size_t length) { return "/usr/bin/x " + std::string(length - 11, 'x'); }

// The 998-character limit applies to the written field: 997 characters plus "%" becomes 999 once
// the percent is escaped, and is refused, while 996 plus "%" fits. A backslash before a percent is
// written as an escaped backslash plus an escaped percent. Two backslashes before "n" are written
// as three, which cron reads back as two. A backslash before any other byte, or at the end, is
// written unchanged.
INSTANTIATE_TEST_SUITE_P(
    Commands, CronCommand,
    testing::Values(CronCommandCase{"Of998Characters", CommandOf(998), CommandOf(998)},
                    CronCommandCase{"Of999Characters", CommandOf(999), "", VLIB_ERR_BUFFER_SIZE},
                    CronCommandCase{"Of1006CharactersOnALineThatFits", CommandOf(1006), "", VLIB_ERR_BUFFER_SIZE},
                    CronCommandCase{"Of997CharactersAndAPercent", CommandOf(997) + "%", "", VLIB_ERR_BUFFER_SIZE},
                    CronCommandCase{"Of996CharactersAndAPercent", CommandOf(996) + "%", CommandOf(996) + "\\%"},
                    CronCommandCase{"Percent", "/usr/bin/x --date=+%Y", "/usr/bin/x --date=+\\%Y"},
                    CronCommandCase{"PercentsInQuotes", "printf '%s %%\\n' a", "printf '\\%s \\%\\%\\n' a"},
                    CronCommandCase{"BackslashBeforeAPercent", "/usr/bin/x --date=+\\%Y",
                                    "/usr/bin/x --date=+\\\\\\%Y"},
                    CronCommandCase{"TwoBackslashesBeforeAPercent", "/usr/bin/x a\\\\%b", "/usr/bin/x a\\\\\\\\\\%b"},
                    CronCommandCase{"TwoBackslashes", "printf 'a\\\\n'", "printf 'a\\\\\\n'"},
                    CronCommandCase{"BackslashesBeforeOtherBytesAndAtTheEnd", "/usr/bin/x 'a\\b' \\ \\",
                                    "/usr/bin/x 'a\\b' \\ \\"}),
    [](const auto &info) { return std::string(info.param.name); });

// Job lines holding "%" and backslashes as others (or this library before it
// escaped commands) wrote them: each is found by the command cron reads in
// it, for a get, a remove and a set. A field this library would write for
// that command is found by it alone: the text equal to the field, which
// differs from it only in escapes, is another job, whose set adds a line of
// its own. A field this library never writes is found by the text it was set
// with too.
struct EscapeLineCase {
  const char *name;
  const char *field;    // in the crontab
  const char *command;  // the caller's text
  const char *got;      // the command a get gives back: as cron reads it
  const char *written;  // the field a set writes
  bool found = true;    // whether command finds the line
};

void PrintTo(const EscapeLineCase &param, std::ostream *out) { *out << param.name; }

class EscapeLine : public testing::TestWithParam<EscapeLineCase> {};

TEST_P(EscapeLine, IsFoundByGetRemoveAndSet) {
  const EscapeLineCase &param = GetParam();
  // The tested field is followed by another job, so a remove or set that misses the field's end
  // would change that job's line.
  const std::string crontab = std::string("0\t4\t*\t*\t*\troot\t") + param.field + "\n" + kCronLineAfter;
  ApplianceRoot root;
  PrepareRoot(root);
  root.writeFile("/etc/crontab", crontab);

  auto got = root.runBody([&param] {
    VELTSCHEDULE schedule{};
    int found = VELTScheduleGet(param.command, &schedule);
    if (found != 1) return 10 + found;
    // The command returned is the text cron runs for the field, which can differ from the caller's
    // text.
    return schedule.hourStart == 4 && std::strcmp(schedule.command, param.got) == 0 ? 0 : 1;
  });
  EXPECT_EQ(got.exitStatus, param.found ? 0 : 10);

  auto removed = root.runBody([&param] { return VELTScheduleRemove(param.command); });
  EXPECT_EQ(removed.exitStatus, 0);
  // A remove drops only a line that the text finds; otherwise the crontab is left exactly as it
  // was.
  EXPECT_EQ(root.readFile("/etc/crontab"), param.found ? kCronLineAfter : crontab);

  root.writeFile("/etc/crontab", crontab);
  auto set = root.runBody([&param] {
    VELTSCHEDULE schedule = Schedule(127, 9, 9, 0, 30, param.command);
    return VELTScheduleSet(&schedule);
  });
  EXPECT_EQ(set.exitStatus, 0);
  const std::string line = std::string("30\t9\t*\t*\t*\troot\t") + param.written + "\n";
  // A found line is replaced by the escaped field; otherwise the new line is appended after both
  // existing lines.
  EXPECT_EQ(root.readFile("/etc/crontab"), param.found ? line + kCronLineAfter : crontab + line);
}

// Lines with a bare percent, an escaped percent, or an escaped percent followed by arguments are
// all found by the text that cron runs. Text that equals such a field, and differs from it only in
// escapes, finds nothing, and setting it appends a line of its own. A field that the library never
// writes, such as two backslashes before "n", is also found by its literal text.
INSTANTIATE_TEST_SUITE_P(
    Lines, EscapeLine,
    testing::Values(EscapeLineCase{"BarePercent", "/usr/bin/x --date=+%Y", "/usr/bin/x --date=+%Y",
                                   "/usr/bin/x --date=+%Y", "/usr/bin/x --date=+\\%Y"},
                    EscapeLineCase{"EscapedPercent", "/usr/bin/x --date=+\\%Y", "/usr/bin/x --date=+%Y",
                                   "/usr/bin/x --date=+%Y", "/usr/bin/x --date=+\\%Y"},
                    EscapeLineCase{"EscapedPercentFollowedByArguments", "/usr/bin/x --date=+\\%Y -v",
                                   "/usr/bin/x --date=+%Y", "/usr/bin/x --date=+%Y -v", "/usr/bin/x --date=+\\%Y"},
                    // Set with "\%Y" before commands were escaped, the line
                    // has always run "%Y", and reads as the line written now
                    // for "%Y": that job's, no longer the text's.
                    EscapeLineCase{"EscapedPercentNotByTheTextItWasSetWith", "/usr/bin/x --date=+\\%Y",
                                   "/usr/bin/x --date=+\\%Y", "", "/usr/bin/x --date=+\\\\\\%Y", false},
                    EscapeLineCase{"TwoBackslashesAndABarePercent", "/usr/bin/x a\\\\%b", "/usr/bin/x a\\\\%b",
                                   "/usr/bin/x a\\%b", "/usr/bin/x a\\\\\\\\\\%b"},
                    EscapeLineCase{"TwoBackslashesByTheCommandCronReads", "/usr/bin/x 'a\\\\n'", "/usr/bin/x 'a\\n'",
                                   "/usr/bin/x 'a\\n'", "/usr/bin/x 'a\\n'"},
                    // This library writes "a\\b" as "a\\\b": the line of
                    // "a\\b" is found by the text it was set with too.
                    EscapeLineCase{"TwoBackslashesByTheTextItWasSetWith", "/usr/bin/x 'a\\\\n'", "/usr/bin/x 'a\\\\n'",
                                   "/usr/bin/x 'a\\n'", "/usr/bin/x 'a\\\\\\n'"},
                    EscapeLineCase{"ThreeBackslashesByTheCommandCronReads", "/usr/bin/x 'a\\\\\\n'",
                                   "/usr/bin/x 'a\\\\n'", "/usr/bin/x 'a\\\\n'", "/usr/bin/x 'a\\\\\\n'"},
                    EscapeLineCase{"ThreeBackslashesNotByTheTextItWasSetWith", "/usr/bin/x 'a\\\\\\n'",
                                   "/usr/bin/x 'a\\\\\\n'", "", "/usr/bin/x 'a\\\\\\\\\\n'", false}),
    [](const auto &info) { return std::string(info.param.name); });

struct ReloadCase {
  const char *name;
  const char *pidFile;  // nullptr: missing
  std::vector<std::string> commands;
};

void PrintTo(const ReloadCase &param, std::ostream *out) { *out << param.name; }

class CrontabReload : public testing::TestWithParam<ReloadCase> {};

// The pid reaches kill as one number; a pid file that is not one never
// reaches a program, and the change stands either way.
TEST_P(CrontabReload, SignalsOnlyANumber) {
  ApplianceRoot root;
  root.writeFile("/etc/crontab", kCrontab);
  root.installStandIn("/bin/kill");
  root.writeFile("/.approot/commands.log", "");
  if (GetParam().pidFile != nullptr) root.writeFile("/var/run/crond.pid", GetParam().pidFile);
  // The update with a null record removes the ntpdate job; the crontab change must stand even when
  // no reload runs.
  auto result = root.runBody([] { return VELTCrontabUpdate("/usr/velt/bin/ntpdate", nullptr); });
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(root.recordedCommands(), GetParam().commands);
  EXPECT_EQ(root.readFile("/etc/crontab").find("ntpdate"), std::string::npos);
}

// Only a pid file that holds a single number reaches kill, as "-HUP 77". A missing file, an empty
// file, or a file containing shell text produces no command.
INSTANTIATE_TEST_SUITE_P(PidFiles, CrontabReload,
                         testing::Values(ReloadCase{"Number", "77\n", {"/bin/kill -HUP 77"}},
                                         ReloadCase{"Missing", nullptr, {}},
                                         ReloadCase{"ShellText", "$(touch /tmp/x); 1\n", {}},
                                         ReloadCase{"Empty", "", {}}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
