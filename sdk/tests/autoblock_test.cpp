// Auto-block settings and the list of blocked addresses, inside a throwaway
// appliance root: adds against fixture lists, the walk's windows and
// visitors, concurrent adders and concurrent settings writers.
#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "approot/appliance_root.h"
#include "event_log_ring.h"
#include "velt/autoblock.h"
#include "vlib/error.h"
#include "vlib/file.h"

namespace {

using approot::ApplianceRoot;

// Paths resolve inside the appliance root. The list is a flat run of AutoBlockRecord values, and
// no sibling with a .tmp suffix may remain after any add, successful or refused.
constexpr const char *kList = "/etc/veltIPs.deny";
constexpr const char *kSettings = "/etc/veltinfo.conf";
constexpr const char *kSystemLog = "/var/log/veltsys.log";
// Seconds in a day, used to place fixture times exactly on or just inside the expiry limit.
constexpr uint32_t kDay = 86400;

// Time 0 with an empty address is what ParseList produces for a slot whose stored address is 0.
struct Entry {
  uint32_t time;
  std::string address;  // dotted text; "" for an empty slot
  bool operator==(const Entry &) const = default;
};

// Returns the address in network byte order, as inet_aton stores it. Empty or unparsable text
// gives 0, the value the list uses for an empty slot, so a fixture can write one by giving "".
uint32_t Address(const std::string &text) {
  in_addr parsed{};
  return text.empty() || inet_aton(text.c_str(), &parsed) == 0 ? 0 : parsed.s_addr;
}

// Packs each entry as a raw AutoBlockRecord of time and address. ParseList steps by 8 bytes, so
// the two helpers agree only while that record is 8 bytes long.
std::string ListBytes(const std::vector<Entry> &entries) {
  std::string bytes;
  for (const Entry &entry : entries) {
    AutoBlockRecord record{entry.time, Address(entry.address)};
    bytes.append(reinterpret_cast<const char *>(&record), sizeof record);
  }
  return bytes;
}

// Reads whole 8-byte records and ignores a shorter tail: 19 bytes give two entries, and the last 3
// bytes are dropped. inet_ntoa's result is turned into a std::string at once, before the next call
// can reuse its buffer.
std::vector<Entry> ParseList(const std::string &bytes) {
  std::vector<Entry> entries;
  for (size_t at = 0; at + 8 <= bytes.size(); at += 8) {
    AutoBlockRecord record{};
    std::memcpy(&record, bytes.data() + at, sizeof record);
    in_addr address{record.address};
    entries.push_back({record.time, record.address == 0 ? "" : inet_ntoa(address)});
  }
  return entries;
}

// Attempts and attempt_min are fixed at 10 and 5; only the expiry in days and the notify word vary
// between tests.
std::string Settings(int expiredDays, const char *notify = "no") {
  return "hostname=\"box\"\nautoblock_attempts=\"10\"\nautoblock_attempt_min=\"5\"\nautoblock_expriedday=\"" +
         std::to_string(expiredDays) + "\"\nautoblock_notify=\"" + notify + "\"\n";
}

// The auto-block events of the system log: their first two texts.
std::vector<std::vector<std::string>> BlockEvents(const ApplianceRoot &root) {
  std::vector<std::vector<std::string>> events;
  // A missing system log reads as an empty ring, so a run that logged nothing yields no events
  // instead of failing.
  for (const eventlog::Record &record : eventlog::ReadRing(root.readFileIfExists(kSystemLog).value_or("")).records)
    if (record.eventId == VELT_AUTOBLOCK_EVENT) events.push_back({record.texts[0], record.texts[1]});
  return events;
}

// One add scenario: the list written before the call, the address added, and the list and event
// expected afterward.
struct AddCase {
  const char *name;
  std::vector<Entry> before;  // times relative to now (added to it)
  bool trailingBytes;         // three stray bytes after the records
  int expiredDays;
  const char *added;
  std::vector<std::string> after;  // addresses in order; the last one fresh
  bool announced;                  // an event for the added address
};

// Lets gtest print a parameter by its case name instead of dumping its bytes.
void PrintTo(const AddCase &param, std::ostream *out) { *out << param.name; }

class AutoBlockAdd : public testing::TestWithParam<AddCase> {};

TEST_P(AutoBlockAdd, RewritesTheList) {
  const AddCase &param = GetParam();
  ApplianceRoot root;
  root.writeFile(kSettings, Settings(param.expiredDays));
  // Taken before the body runs, so the fresh record's time must fall between now and now plus 60
  // seconds.
  uint32_t now = static_cast<uint32_t>(time(nullptr));
  std::vector<Entry> before = param.before;
  // Unsigned wraparound turns a fixture time of 0u - 50 into now - 50 once now is added. A time of
  // exactly 0 is left alone, so it stays an empty or ancient slot.
  for (Entry &entry : before)
    if (entry.time != 0) entry.time += now;
  // With no entries and no stray bytes, the list file is not created at all. In EmptyList the file
  // holds only the three bytes "xyz".
  if (!before.empty() || param.trailingBytes)
    root.writeFile(kList, ListBytes(before) + (param.trailingBytes ? "xyz" : ""));
  // The body's return value becomes result.exitStatus, which is 0 only when the add returned 0.
  auto result = root.runBody([&param] { return VELTAutoBlockIPAdd(param.added) == 0 ? 0 : 1; });
  ASSERT_EQ(result.exitStatus, 0);
  std::vector<Entry> after = ParseList(root.readFile(kList));
  ASSERT_EQ(after.size(), param.after.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].address, param.after[i]) << i;
    // The last entry is the added address with a new time, so it is checked against now below
    // instead of against the fixture.
    if (i + 1 < after.size()) {
      // Survivors keep their time.
      auto kept =
          std::find_if(before.begin(), before.end(), [&](const Entry &e) { return e.address == param.after[i]; });
      ASSERT_NE(kept, before.end());
      EXPECT_EQ(after[i].time, kept->time);
    }
  }
  EXPECT_GE(after.back().time, now);
  EXPECT_LE(after.back().time, now + 60);
  EXPECT_FALSE(root.exists("/etc/veltIPs.deny.tmp"));
  struct stat status {};
  ASSERT_EQ(stat(root.hostPath(kList).c_str(), &status), 0);
  // Masking with 07777 keeps only the permission bits, dropping the file-type bits that st_mode
  // also carries.
  EXPECT_EQ(status.st_mode & 07777, 0644u);
  auto events = BlockEvents(root);
  // An event is expected only when the address was not already listed; moving an existing entry to
  // the end stays silent.
  if (param.announced) {
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0][0], param.after.back());
    // ctime's text without its line end: "Mon Dec 14 14:45:08 2026".
    EXPECT_EQ(events[0][1].size(), 24u) << events[0][1];
  } else {
    EXPECT_TRUE(events.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, AutoBlockAdd,
    testing::Values(AddCase{"MissingList", {}, false, 0, "10.0.0.1", {"10.0.0.1"}, true},
                    AddCase{"EmptyList", {}, true, 0, "10.0.0.1", {"10.0.0.1"}, true},
                    AddCase{"ListedAddressMovesLastWithoutEvent",
                            {Entry{0u - 50, "10.0.0.1"}, Entry{0u - 40, "10.0.0.2"}},
                            false,
                            0,
                            "10.0.0.1",
                            {"10.0.0.2", "10.0.0.1"},
                            false},
                    AddCase{"NewAddressGoesLast",
                            {Entry{0u - 50, "10.0.0.1"}, Entry{0u - 40, "10.0.0.2"}},
                            false,
                            0,
                            "192.168.1.7",
                            {"10.0.0.1", "10.0.0.2", "192.168.1.7"},
                            true},
                    AddCase{"ExpiredAfterThreeDays",
                            {Entry{0u - 3 * kDay, "10.0.0.1"}, Entry{0u - 3 * kDay + 60, "10.0.0.2"}},
                            false,
                            3,
                            "10.0.0.3",
                            {"10.0.0.2", "10.0.0.3"},
                            true},
                    AddCase{"NothingExpiresWithZeroDays",
                            {Entry{0u - 400 * kDay, "10.0.0.1"}},
                            false,
                            0,
                            "10.0.0.3",
                            {"10.0.0.1", "10.0.0.3"},
                            true},
                    AddCase{"EmptySlotsAndStrayBytesGo",
                            {Entry{0, "10.0.0.9"}, Entry{0u - 5, ""}, Entry{0u - 5, "10.0.0.1"}},
                            true,
                            0,
                            "10.0.0.3",
                            {"10.0.0.1", "10.0.0.3"},
                            true},
                    // inet_aton stops at the line break: the stored and logged address
                    // is the one it read, never the caller's text.
                    AddCase{"TextAfterAddressIsNotLogged", {}, false, 0, "10.0.0.4\nSpoofed: line", {"10.0.0.4"}, true},
                    AddCase{"ShortForm", {}, false, 0, "10.1", {"10.0.0.1"}, true}),
    [](const auto &info) { return std::string(info.param.name); });

struct RefusedCase {
  const char *name;
  const char *text;  // nullptr: NULL
  int code;
};

void PrintTo(const RefusedCase &param, std::ostream *out) { *out << param.name; }

class AutoBlockRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(AutoBlockRefused, LeavesTheListAlone) {
  const RefusedCase &param = GetParam();
  ApplianceRoot root;
  root.writeFile(kSettings, Settings(0));
  // One live record, written 10 seconds before now, so that nothing in the list can expire during
  // the call.
  std::string before = ListBytes({{static_cast<uint32_t>(time(nullptr)) - 10, "10.0.0.1"}});
  root.writeFile(kList, before);
  auto result = root.runBody([&param] {
    // Exit status 1 means the call did not return -1, and 2 means it did but set an unexpected
    // error code.
    if (VELTAutoBlockIPAdd(param.text) != -1) return 1;
    return VLIBErrGet() == param.code ? 0 : 2;
  });
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(root.readFile(kList), before);
  EXPECT_FALSE(root.exists("/etc/veltIPs.deny.tmp"));
  EXPECT_TRUE(BlockEvents(root).empty());
}

INSTANTIATE_TEST_SUITE_P(Addresses, AutoBlockRefused,
                         testing::Values(RefusedCase{"Null", nullptr, VLIB_ERR_BAD_PARAMETER},
                                         RefusedCase{"Empty", "", VLIB_ERR_NOT_IPV4},
                                         RefusedCase{"PartAbove255", "10.0.0.256", VLIB_ERR_NOT_IPV4},
                                         RefusedCase{"Zero", "0.0.0.0", VLIB_ERR_NOT_IPV4},
                                         RefusedCase{"ShellText", "$(reboot)", VLIB_ERR_NOT_IPV4},
                                         RefusedCase{"HostName", "evil.example", VLIB_ERR_NOT_IPV4}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(AutoBlockAddFailure, UnwritableFolderLeavesTheListAndNoEvent) {
  ApplianceRoot root;
  root.writeFile(kSettings, Settings(0));
  std::string before = ListBytes({{static_cast<uint32_t>(time(nullptr)) - 10, "10.0.0.1"}});
  root.writeFile(kList, before);
  // The temporary file's name is taken by a folder: it cannot be created.
  root.makeFolder("/etc/veltIPs.deny.tmp");
  // The add must report an open failure, and the list must keep its exact bytes.
  auto result =
      root.runBody([] { return VELTAutoBlockIPAdd("10.0.0.2") == -1 && VLIBErrGet() == VLIB_ERR_OPEN ? 0 : 1; });
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(root.readFile(kList), before);
  EXPECT_TRUE(BlockEvents(root).empty());

  // Without the settings the add fails before the list is touched.
  ApplianceRoot bare;
  bare.writeFile(kList, before);
  auto unset = bare.runBody([] { return VELTAutoBlockIPAdd("10.0.0.2") == -1 ? 0 : 1; });
  EXPECT_EQ(unset.exitStatus, 0);
  EXPECT_EQ(bare.readFile(kList), before);
  // Without a settings file, the add also leaves no temporary file behind.
  EXPECT_FALSE(bare.exists("/etc/veltIPs.deny.tmp"));
}

// A list of count records with distinct addresses 10.x.y.z, all live.
std::vector<Entry> LongList(int count, uint32_t now) {
  std::vector<Entry> entries;
  // The counter's bits spread over the last three parts: for i = 8194 the address is 10.0.32.2.
  // Because i starts at 1, no entry gets address 0.
  for (int i = 1; i <= count; ++i)
    entries.push_back({now - 100, "10." + std::to_string(i >> 16) + "." + std::to_string((i >> 8) & 255) + "." +
                                      std::to_string(i & 255)});
  return entries;
}

struct WindowCase {
  const char *name;
  int records;
};

void PrintTo(const WindowCase &param, std::ostream *out) { *out << param.name; }

class AutoBlockWindows : public testing::TestWithParam<WindowCase> {};

// The three sizes fall exactly on one window, two records past it, and five records past three
// windows, so each boundary is crossed by both the match walk and the add.
TEST_P(AutoBlockWindows, EveryRecordIsVisitedOnce) {
  ApplianceRoot root;
  root.writeFile(kSettings, Settings(0));
  uint32_t now = static_cast<uint32_t>(time(nullptr));
  std::vector<Entry> entries = LongList(GetParam().records, now);
  root.writeFile(kList, ListBytes(entries));
  // The first and the last record of the list are found by a match walk;
  // adding the last one's address moves it to the end unchanged in count.
  std::string first = entries.front().address, last = entries.back().address;
  auto result = root.runBody([&] {
    // Size is the full list in bytes (records times 8), read-only and under a shared lock,
    // starting at offset 0.
    AutoBlockMmapCtx ctx{
        PROT_READ, MAP_SHARED, AUTOBLOCK_KIND_MATCH_IP, LOCK_SH, O_RDONLY, GetParam().records * 8, 0, 0, 0,
        kList,     nullptr};
    uint32_t a = Address(first), b = Address(last), absent = Address("172.16.0.1");
    // A match walk returns 1 when the address is found and 0 when it is not. Checking both the
    // first and the last record covers the start of the first window and the end of the last.
    if (AutoBlockIMmapProcess(&ctx, -1, &a) != 1 || AutoBlockIMmapProcess(&ctx, -1, &b) != 1) return 1;
    if (AutoBlockIMmapProcess(&ctx, -1, &absent) != 0) return 2;
    // Adds the second-to-last address, which is already listed. It must move behind the former
    // last record without changing the count.
    return VELTAutoBlockIPAdd(entries[entries.size() - 2].address.c_str()) == 0 ? 0 : 3;
  });
  ASSERT_EQ(result.exitStatus, 0);
  std::vector<Entry> after = ParseList(root.readFile(kList));
  ASSERT_EQ(after.size(), entries.size());
  EXPECT_EQ(after.back().address, entries[entries.size() - 2].address);
  // The former last record slides one place forward with its time unchanged, and since nothing was
  // new, no event is logged.
  EXPECT_EQ(after[after.size() - 2], entries.back());
  EXPECT_TRUE(BlockEvents(root).empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, AutoBlockWindows,
                         testing::Values(WindowCase{"OneFullWindow", 8192}, WindowCase{"FullWindowAndTwoRecords", 8194},
                                         WindowCase{"ThreeWindows", 3 * 8192 + 5}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(AutoBlockWalk, VisitorsAndArguments) {
  ApplianceRoot root;
  uint32_t now = static_cast<uint32_t>(time(nullptr));
  std::vector<Entry> entries = {
      {now - 10, "10.0.0.1"}, {now - 9, "10.0.0.2"}, {now - 8, "10.0.0.3"}, {now - 7, "10.0.0.2"}};
  root.writeFile(kList, ListBytes(entries));
  auto result = root.runBody([&] {
    uint32_t two = Address("10.0.0.2");
    uint32_t listed[] = {Address("10.0.0.1"), Address("10.0.0.3"), 0};
    int size = static_cast<int>(entries.size() * 8);
    // Kind 2 copies all but the listed addresses.
    int out = open("/tmp/copy", O_RDWR | O_CREAT | O_TRUNC, 0644);
    AutoBlockMmapCtx copy{PROT_READ, MAP_SHARED, AUTOBLOCK_KIND_COPY_UNLESS_LISTED, LOCK_SH, O_RDONLY, size, 0, now, 0,
                          kList,     nullptr};
    // The copy walk returns 0. Only records whose address is not in listed reach the output, here
    // the two records of 10.0.0.2.
    if (AutoBlockIMmapProcess(&copy, out, listed) != 0) return 1;
    close(out);
    // Skipping the first two records: the match of 10.0.0.1 fails.
    AutoBlockMmapCtx match{PROT_READ, MAP_SHARED, AUTOBLOCK_KIND_MATCH_IP, LOCK_SH, O_RDONLY, size, 16, now, 0,
                           kList,     nullptr};
    if (AutoBlockIMmapProcess(&match, -1, &listed[0]) != 0) return 2;
    // Missing arguments, a read-only mapping for clearing, an unknown kind,
    // a size of 0 and a missing file are refused.
    AutoBlockMmapCtx clearReadOnly{PROT_READ, MAP_SHARED, AUTOBLOCK_KIND_CLEAR_IP, LOCK_EX, O_RDONLY, size, 0, now, 0,
                                   kList,     nullptr};
    // Clearing writes into the mapping, so a read-only mapping is refused as a bad parameter
    // before anything changes.
    if (AutoBlockIMmapProcess(&clearReadOnly, -1, &two) != -1 || VLIBErrGet() != VLIB_ERR_BAD_PARAMETER) return 3;
    AutoBlockMmapCtx unknown = match;
    unknown.kind = 5;
    // Kind 5, a copy with output descriptor -1, a null argument and a null context each return -1.
    if (AutoBlockIMmapProcess(&unknown, -1, &two) != -1 || AutoBlockIMmapProcess(&copy, -1, &two) != -1 ||
        AutoBlockIMmapProcess(&match, -1, nullptr) != -1 || AutoBlockIMmapProcess(nullptr, -1, &two) != -1)
      return 4;
    AutoBlockMmapCtx empty = match;
    empty.size = 0;
    if (AutoBlockIMmapProcess(&empty, -1, &two) != -1 || VLIBErrGet() != VLIB_ERR_BAD_PARAMETER) return 5;
    AutoBlockMmapCtx missing = match;
    missing.path = "/etc/none";
    if (AutoBlockIMmapProcess(&missing, -1, &two) != -1 || VLIBErrGet() != VLIB_ERR_FILE_NOT_FOUND) return 6;
    // Kind 3 clears both records of 10.0.0.2 in place.
    AutoBlockMmapCtx clear{
        PROT_READ | PROT_WRITE, MAP_SHARED, AUTOBLOCK_KIND_CLEAR_IP, LOCK_EX, O_RDWR, size, 0, now, 0, kList, nullptr};
    return AutoBlockIMmapProcess(&clear, -1, &two) == 0 ? 0 : 7;
  });
  ASSERT_EQ(result.exitStatus, 0);
  EXPECT_EQ(ParseList(root.readFile("/tmp/copy")), (std::vector<Entry>{entries[1], entries[3]}));
  EXPECT_EQ(ParseList(root.readFile(kList)), (std::vector<Entry>{entries[0], Entry{0, ""}, entries[2], Entry{0, ""}}));
}

TEST(AutoBlockConcurrency, ParallelAddersListEachAddressOnce) {
  ApplianceRoot root;
  root.writeFile(kSettings, Settings(0));
  constexpr int kAdders = 6, kAddresses = 24;
  auto result = root.runBody([] {
    std::vector<pid_t> adders;
    for (int adder = 0; adder < kAdders; ++adder) {
      pid_t pid = fork();
      if (pid == 0) {
        // Each adder goes through the same addresses from its own start.
        for (int i = 0; i < kAddresses; ++i) {
          // Adder k starts 4k addresses in: for adder 1, i = 0 gives (0 + 4) % 24 + 1 = 5, so
          // 10.9.0.5. Every adder still covers all 24 addresses.
          std::string text = "10.9.0." + std::to_string((i + adder * 4) % kAddresses + 1);
          if (VELTAutoBlockIPAdd(text.c_str()) != 0) _exit(1);
        }
        _exit(0);
      }
      adders.push_back(pid);
    }
    int failed = 0;
    for (pid_t pid : adders) {
      int status = 0;
      waitpid(pid, &status, 0);
      // Any adder that crashed or returned nonzero counts as one failure and makes the body's
      // status nonzero.
      failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    return failed;
  });
  ASSERT_EQ(result.exitStatus, 0);
  std::vector<Entry> after = ParseList(root.readFile(kList));
  std::multiset<std::string> addresses;
  for (const Entry &entry : after) addresses.insert(entry.address);
  // Six adders hitting 24 shared addresses must leave exactly 24 records, none lost and none
  // repeated.
  EXPECT_EQ(after.size(), static_cast<size_t>(kAddresses));
  for (int i = 1; i <= kAddresses; ++i) EXPECT_EQ(addresses.count("10.9.0." + std::to_string(i)), 1u) << i;
  // Each address was newly blocked exactly once.
  std::multiset<std::string> announced;
  for (const auto &event : BlockEvents(root)) announced.insert(event[0]);
  // Only the first add of an address counts as new across all processes. With expiry at 0 days
  // nothing drops out, so exactly 24 events are expected.
  EXPECT_EQ(announced.size(), static_cast<size_t>(kAddresses));
  for (int i = 1; i <= kAddresses; ++i) EXPECT_EQ(announced.count("10.9.0." + std::to_string(i)), 1u) << i;
}

struct ConfCase {
  const char *name;
  const char *file;
  VELTAUTOBLOCKCONF expected;
};

void PrintTo(const ConfCase &param, std::ostream *out) { *out << param.name; }

class AutoBlockConfRead : public testing::TestWithParam<ConfCase> {};

TEST_P(AutoBlockConfRead, ReadsTheFourKeys) {
  ApplianceRoot root;
  root.writeFile(kSettings, GetParam().file);
  auto result = root.runBody([] {
    // Starting every field at -1 makes a field the reader never wrote show up as -1 in the printed
    // line.
    VELTAUTOBLOCKCONF conf{-1, -1, -1, -1};
    if (VELTAutoBlockConfGet(&conf) != 0) return 255;
    // The result is printed because the body's output is captured. The flush sends it before the
    // body returns.
    std::printf("%d %d %d %d", conf.attempts, conf.attemptMin, conf.expiredDays, conf.notify);
    std::fflush(stdout);
    return VELTAutoBlockConfGet(nullptr) == -1 ? 0 : 1;
  });
  ASSERT_EQ(result.exitStatus, 0);
  const VELTAUTOBLOCKCONF &e = GetParam().expected;
  EXPECT_EQ(result.standardOutput, std::to_string(e.attempts) + " " + std::to_string(e.attemptMin) + " " +
                                       std::to_string(e.expiredDays) + " " + std::to_string(e.notify));
}

// Bare values parse like quoted ones, and a missing or non-numeric value reads as 0. Only
// lowercase "yes" turns notify on, and a line starting with "#" is skipped, so only attempts=3
// counts.
INSTANTIATE_TEST_SUITE_P(
    Files, AutoBlockConfRead,
    testing::Values(ConfCase{"Quoted",
                             "autoblock_attempts=\"10\"\nautoblock_attempt_min=\"5\"\nautoblock_expriedday=\"3\"\n"
                             "autoblock_notify=\"yes\"\n",
                             {10, 5, 3, 1}},
                    ConfCase{
                        "Bare", "autoblock_attempts=4\nautoblock_attempt_min=2\nautoblock_notify=yes\n", {4, 2, 0, 1}},
                    ConfCase{"Absent", "hostname=\"box\"\n", {0, 0, 0, 0}},
                    ConfCase{"NotNumbers", "autoblock_attempts=\"many\"\nautoblock_expriedday=\"\"\n", {0, 0, 0, 0}},
                    ConfCase{"UpperCaseYesIsOff", "autoblock_notify=\"YES\"\n", {0, 0, 0, 0}},
                    ConfCase{"CommentedOut", "#autoblock_attempts=\"9\"\nautoblock_attempts=\"3\"\n", {3, 0, 0, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AutoBlockConfWrite, WritesOnlyChangesAndAlwaysReloadsFtp) {
  ApplianceRoot root;
  const std::string before =
      "hostname=\"box\"\nautoblock_attempts=10\nautoblock_attempt_min=\"5\"\nautoblock_expriedday=\"0\"\n"
      "autoblock_notify=\"no\"\n";
  root.writeFile(kSettings, before);
  root.installStandIn("/bin/pidof", 0, "312 313\n");
  root.installStandIn("/bin/kill");
  auto same = root.runBody([] {
    VELTAUTOBLOCKCONF conf{10, 5, 0, 0};
    return VELTAutoBlockConfSet(&conf) == 0 ? 0 : 1;
  });
  EXPECT_EQ(same.exitStatus, 0);
  // Setting the values the file already holds leaves it byte for byte unchanged, including the
  // unquoted attempts=10. Yet ftpd is still sent a hang-up signal.
  EXPECT_EQ(root.readFile(kSettings), before);
  EXPECT_EQ(root.recordedCommands(), (std::vector<std::string>{"/bin/pidof ftpd", "/bin/kill -HUP 312 313"}));

  auto changed = root.runBody([] {
    VELTAUTOBLOCKCONF conf{10, 30, 7, 1};
    return VELTAutoBlockConfSet(&conf) == 0 && VELTAutoBlockConfSet(nullptr) == -1 ? 0 : 1;
  });
  EXPECT_EQ(changed.exitStatus, 0);
  // Only the changed keys are rewritten, in quotes, and notify 1 is written as "yes". The
  // unchanged attempts keeps its bare form.
  EXPECT_EQ(root.readFile(kSettings),
            "hostname=\"box\"\nautoblock_attempts=10\nautoblock_attempt_min=\"30\"\nautoblock_expriedday=\"7\"\n"
            "autoblock_notify=\"yes\"\n");
  // Recorded commands accumulate across runs: two from each successful set, and none from the call
  // refused for a null pointer.
  EXPECT_EQ(root.recordedCommands().size(), 4u);
}

TEST(AutoBlockConfWrite, FailingReloadIsOnlyLogged) {
  ApplianceRoot root;
  root.writeFile(kSettings, "autoblock_attempts=\"1\"\n");
  // Both pidof and kill fail, yet the set must still return 0 and write the new value.
  root.installStandIn("/bin/pidof", 1, "");
  root.installStandIn("/bin/kill", 1);
  auto result = root.runBody([] {
    VELTAUTOBLOCKCONF conf{2, 0, 0, 0};
    return VELTAutoBlockConfSet(&conf);
  });
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(root.readFile(kSettings), "autoblock_attempts=\"2\"\n");
  auto messages = root.syslogMessages();
  EXPECT_NE(std::find_if(messages.begin(), messages.end(),
                         [](const std::string &m) { return m.find("Failed to hup ftpd") != std::string::npos; }),
            messages.end());
}

TEST(AutoBlockConcurrency, SettingsAndOtherWritersLoseNoKey) {
  ApplianceRoot root;
  root.writeFile(kSettings, "hostname=\"box\"\n");
  root.installStandIn("/bin/pidof", 0, "312\n");
  root.installStandIn("/bin/kill");
  constexpr int kRounds = 25;
  auto result = root.runBody([] {
    // A second process writes 25 unrelated keys while this one rewrites the auto-block keys, so
    // each writer's update must see the other's keys.
    pid_t other = fork();
    if (other == 0) {
      for (int i = 0; i < kRounds; ++i)
        if (VELTINFOSetKeyValue(("other_" + std::to_string(i)).c_str(), "v") != 0) _exit(1);
      _exit(0);
    }
    int failed = 0;
    for (int i = 1; i <= kRounds; ++i) {
      // The last round, i = 25, leaves attempts 25, attempt_min 26 and notify 25 % 2 = 1, which is
      // "yes". Those are the values checked after the run.
      VELTAUTOBLOCKCONF conf{i, i + 1, i % 4, i % 2};
      failed += VELTAutoBlockConfSet(&conf) != 0;
    }
    int status = 0;
    waitpid(other, &status, 0);
    return failed == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
  });
  ASSERT_EQ(result.exitStatus, 0);
  std::string file = root.readFile(kSettings);
  for (int i = 0; i < kRounds; ++i)
    EXPECT_NE(file.find("other_" + std::to_string(i) + "=\"v\"\n"), std::string::npos) << i;
  EXPECT_NE(file.find("hostname=\"box\"\n"), std::string::npos);
  EXPECT_NE(file.find("autoblock_attempts=\"25\"\n"), std::string::npos);
  EXPECT_NE(file.find("autoblock_attempt_min=\"26\"\n"), std::string::npos);
  EXPECT_NE(file.find("autoblock_notify=\"yes\"\n"), std::string::npos);
}

}  // namespace
