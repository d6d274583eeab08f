// The binary event logs, written and shrunk inside a throwaway appliance
// root and read back by an independent ring reader.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "approot/appliance_root.h"
#include "event_log_ring.h"
#include "read_whole_file.h"
#include "velt/log.h"

namespace {

// The most bytes one positioned read of this program hands over; 0: as
// many as asked for.
size_t gReadCap = 0;

}  // namespace

// Every positioned read of this program comes through here, under both
// names (the build's 64-bit file offsets rename one to the other), so a
// test can show a short read without building a log of gigabytes.
extern "C" ssize_t CappedPread(int fd, void *buffer, size_t count, int64_t offset) __asm__("pread");
extern "C" ssize_t CappedPread64(int fd, void *buffer, size_t count, int64_t offset) __asm__("pread64");

ssize_t CappedPread64(int fd, void *buffer, size_t count, int64_t offset) {
  using Pread = ssize_t (*)(int, void *, size_t, int64_t);
  static auto real = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, "pread64"));
  return real(fd, buffer, gReadCap != 0 && count > gReadCap ? gReadCap : count, offset);
}

ssize_t CappedPread(int fd, void *buffer, size_t count, int64_t offset) {
  return CappedPread64(fd, buffer, count, offset);
}

namespace {

using approot::ApplianceRoot;
using approot::RunOptions;
using eventlog::ReadRing;
using eventlog::Record;
using eventlog::Ring;
using eventlog::U16;
using eventlog::U32;

constexpr const char *kLog = "/var/log/test.log";

// Settings that send the connection log (class 3) to kLog with maximum.
std::string Settings(int maximum) {
  return "connlogfile=\"" + std::string(kLog) + "\"\nconnlogfilesize_MAX=\"" + std::to_string(maximum) + "\"\n";
}

// Options for a body that logs as user: the body is a forked child of this
// process, so it inherits "USERNAME" from here.
RunOptions WithUser(const char *user = "u") {
  setenv("USERNAME", user, 1);
  return {};
}

TEST(EventLog, NewLogGetsHeaderAndFirstRecord) {
  ApplianceRoot root;
  root.makeFolder("/var/log");
  root.writeFile("/etc/veltlog.conf", Settings(4096));
  // 24 + "user" + "abcd" + "xy" + "12" + "3456" = 40 bytes.
  auto result = root.runBody([] { return VELTLogSet(3, 2, 0x12A00003, "abcd", "xy", "12", "3456") == 0 ? 0 : 1; },
                             WithUser("user"));
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  std::string file = root.readFile(kLog);
  ASSERT_EQ(file.size(), 56u);
  EXPECT_EQ(file.substr(0, 4), "VELT");
  EXPECT_EQ(U32(file, 8), 16u);
  EXPECT_EQ(U32(file, 12), 56u);
  Ring ring = ReadRing(file);
  ASSERT_EQ(ring.error, "");
  ASSERT_EQ(ring.records.size(), 1u);
  EXPECT_EQ(ring.records[0].level, 2u);
  EXPECT_EQ(ring.records[0].eventId, 0x12A00003u);
  EXPECT_EQ(ring.records[0].user, "user");
  EXPECT_EQ(ring.records[0].texts[0], "abcd");
  EXPECT_EQ(ring.records[0].texts[3], "3456");
  EXPECT_NEAR(ring.records[0].time, static_cast<double>(time(nullptr)), 60);
  EXPECT_EQ(root.hostPath(kLog).empty(), false);
  struct stat status {};
  ASSERT_EQ(stat(root.hostPath(kLog).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
}

struct TextCase {
  const char *name;
  const char *given;
  const char *stored;
};

class StoredText : public testing::TestWithParam<TextCase> {};

TEST_P(StoredText, MapsNullAndEmpty) {
  ApplianceRoot root;
  root.makeFolder("/var/log");
  root.writeFile("/etc/veltlog.conf", Settings(4096));
  const char *given = GetParam().given;
  auto result =
      root.runBody([given] { return VELTLogSet(3, 1, 7, given, given, given, given) == 0 ? 0 : 1; }, WithUser());
  ASSERT_EQ(result.exitStatus, 0);
  Ring ring = ReadRing(root.readFile(kLog));
  ASSERT_EQ(ring.records.size(), 1u);
  for (const std::string &text : ring.records[0].texts) EXPECT_EQ(text, GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Texts, StoredText,
                         testing::Values(TextCase{"Null", nullptr, ""}, TextCase{"Empty", "", " "},
                                         TextCase{"Plain", "a;b $(x)\n#", "a;b $(x)\n#"}),
                         [](const auto &info) { return std::string(info.param.name); });

struct RefusedCase {
  const char *name;
  int logClass;
  int text1Length;
};

class RefusedRecord : public testing::TestWithParam<RefusedCase> {};

// Refused records leave no file behind: the check comes before the open.
TEST_P(RefusedRecord, WritesNothing) {
  ApplianceRoot root;
  root.makeFolder("/var/log");
  root.writeFile("/etc/veltlog.conf", Settings(4096) + "syslogfile=\"/var/log/test.log\"\n");
  RefusedCase refused = GetParam();
  auto result = root.runBody(
      [refused] {
        std::string text(refused.text1Length, 'x');
        return VELTLogSet(refused.logClass, 1, 1, text.c_str(), nullptr, nullptr, nullptr) == -1 ? 0 : 1;
      },
      WithUser(""));
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_FALSE(root.exists(kLog));
}

// With user "" and no other texts, a record is its 24-byte header + text 1;
// the largest that fits a 4096-byte log is 4096 - 18.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedRecord,
                         testing::Values(RefusedCase{"ClassFour", 4, 1}, RefusedCase{"ClassNine", 9, 1},
                                         RefusedCase{"ClassZero", 0, 1},
                                         RefusedCase{"LongerThanTheLog", 3, 4096 - 18 - 24 + 1},
                                         RefusedCase{"TextOf64KiB", 3, 65536},
                                         RefusedCase{"RecordOf64KiB", 3, 65536 - 24}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(EventLog, LargestRecordFillsTheLog) {
  ApplianceRoot root;
  root.makeFolder("/var/log");
  root.writeFile("/etc/veltlog.conf", Settings(4096));
  auto result = root.runBody(
      [] {
        std::string text(4096 - 18 - 24, 'x');
        for (int i = 0; i < 3; ++i)
          if (VELTLogSet(3, 1, i, text.c_str(), nullptr, nullptr, nullptr) != 0) return 1 + i;
        return 0;
      },
      WithUser(""));
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  std::string file = root.readFile(kLog);
  EXPECT_LE(file.size(), 4096u);
  Ring ring = ReadRing(file);
  ASSERT_EQ(ring.error, "");
  ASSERT_EQ(ring.records.size(), 1u);
  EXPECT_EQ(ring.records[0].eventId, 2u);
}

// Damaged offsets count as an empty log: the next record starts at 16.
TEST(EventLog, OffsetsOutsideTheLogStartItAgain) {
  for (auto [head, tail] : std::vector<std::pair<uint32_t, uint32_t>>{{8, 16}, {16, 9000}, {5000, 40}, {0, 0}}) {
    ApplianceRoot root;
    root.makeFolder("/var/log");
    root.writeFile("/etc/veltlog.conf", Settings(4096));
    std::string header = "VELT    ";
    for (uint32_t value : {head, tail})
      for (int i = 0; i < 4; ++i) header += static_cast<char>(value >> (8 * i));
    root.writeFile(kLog, header + std::string(100, 'z'), 0600);
    auto result =
        root.runBody([] { return VELTLogSet(3, 1, 1, "new", nullptr, nullptr, nullptr) == 0 ? 0 : 1; }, WithUser());
    ASSERT_EQ(result.exitStatus, 0);
    Ring ring = ReadRing(root.readFile(kLog));
    ASSERT_EQ(ring.error, "") << head << " " << tail;
    EXPECT_EQ(ring.head, 16u);
    ASSERT_EQ(ring.records.size(), 1u);
    EXPECT_EQ(ring.records[0].texts[0], "new");
  }
}

// The ring model: after every append the reader yields the newest records
// in order, ending with the one just written, and the file stays within the
// maximum. Lengths are picked to hit the edges: an exact fit at the end
// (R = L), one byte short (R = L - 1) and the largest record (M - 18).
TEST(EventLog, RingKeepsTheNewestRecordsInOrder) {
  ApplianceRoot root;
  root.makeFolder("/var/log");
  constexpr int kMaximum = 2048;
  root.writeFile("/etc/veltlog.conf", Settings(kMaximum));
  auto result = root.runBody(
      [] {
        std::mt19937 random(16);
        std::vector<std::string> written;
        for (int step = 0; step < 600; ++step) {
          std::string before = ReadWholeFileOrEmpty(kLog);
          uint32_t tail = before.size() >= 16 ? U32(before, 12) : 16;
          int room = kMaximum - static_cast<int>(tail) - 2;
          int overhead = 24 + 1 + 3 + 6;  // user "u", three blanks, "%06d"
          int length = 0;
          switch (step % 5) {
            case 0:
              length = room;
              break;
            case 1:
              length = room + 1;
              break;
            case 2:
              length = step % 25 == 2 ? kMaximum - 18 : 40 + static_cast<int>(random() % 200);
              break;
            default:
              length = overhead + static_cast<int>(random() % 300);
              break;
          }
          if (length < overhead || length > kMaximum - 18) length = overhead + static_cast<int>(random() % 100);
          char number[8];
          std::snprintf(number, sizeof number, "%06d", step);
          std::string text = number + std::string(length - overhead, 'a' + step % 26);
          if (VELTLogSet(3, 1, step, text.c_str(), nullptr, nullptr, nullptr) != 0) {
            std::fprintf(stderr, "step %d: append of %d bytes failed\n", step, length);
            return 1;
          }
          written.push_back(text);
          std::string after = ReadWholeFileOrEmpty(kLog);
          Ring ring = ReadRing(after);
          if (!ring.error.empty() || after.size() > kMaximum || ring.head < 16 || ring.head >= kMaximum ||
              ring.tail < 16 || ring.tail >= kMaximum || ring.records.empty()) {
            std::fprintf(stderr, "step %d: %s, size %zu, head %u, tail %u\n", step, ring.error.c_str(), after.size(),
                         ring.head, ring.tail);
            return 2;
          }
          for (size_t i = 0; i < ring.records.size(); ++i) {
            if (ring.records[i].texts[0] != written[written.size() - ring.records.size() + i]) {
              std::fprintf(stderr, "step %d: record %zu is not the newest in order\n", step, i);
              return 3;
            }
          }
        }
        return 0;
      },
      WithUser());
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
}

// Every field of a record as a reader sees it, but its place in the file;
// a time within a minute of now (a record written by the test) reads
// "now".
std::string Fields(const Record &record) {
  int64_t age = static_cast<int64_t>(time(nullptr)) - record.time;
  std::string fields = "level " + std::to_string(record.level) + ", time " +
                       (age >= -60 && age <= 60 ? "now" : std::to_string(record.time)) + ", event " +
                       std::to_string(record.eventId) + ", user \"" + record.user + "\", texts";
  for (const std::string &text : record.texts) fields += " \"" + text + "\"";
  return fields;
}

// The records of a ring, in its order, each with every field.
std::vector<std::string> Records(const Ring &ring) {
  std::vector<std::string> records;
  for (const Record &record : ring.records) records.push_back(Fields(record));
  return records;
}

// The fields of WholeRecord(length, text) below.
std::string Whole(uint32_t length, char text) {
  return "level 0, time 0, event 0, user \"u\", texts \"" + std::string(length - 25, text) + "\" \"\" \"\" \"\"";
}
std::string Whole40(char text) { return Whole(40, text); }

// The fields of the record VELTLogSet(3, 1, 1, text1, NULL, NULL, NULL) writes
// as user "u".
std::string SetNow(const std::string &text1) {
  return "level 1, time now, event 1, user \"u\", texts \"" + text1 + "\" \"\" \"\" \"\"";
}

// The 16 bytes before the records.
std::string LogHeader(uint32_t head, uint32_t tail) {
  std::string header("VELT\0\0\0\0", 8);
  for (uint32_t value : {head, tail})
    for (int i = 0; i < 4; ++i) header += static_cast<char>(value >> (8 * i));
  return header;
}

// A whole record of length bytes (at least 25): user "u" and text 1 made
// of text.
std::string WholeRecord(uint32_t length, char text) {
  std::string bytes(length, '\0');
  uint32_t textLength = length - 25;
  bytes[0] = static_cast<char>(length);
  bytes[1] = static_cast<char>(length >> 8);
  bytes[10] = 1;  // user name of one byte
  bytes[16] = static_cast<char>(textLength);
  bytes[17] = static_cast<char>(textLength >> 8);
  bytes[24] = 'u';
  bytes.replace(25, textLength, std::string(textLength, text));
  return bytes;
}

std::string Record40(char text) { return WholeRecord(40, text); }

// A record of 40 bytes whose text 1 claims one byte more than it holds.
std::string OverrunRecord40(char text) {
  std::string bytes = Record40(text);
  bytes[16] = 16;
  return bytes;
}

// A record whose length runs past the data (and the file).
std::string LongRecord40(char text) {
  std::string bytes = Record40(text);
  bytes[0] = static_cast<char>(0xF0);
  bytes[1] = 0x0F;
  return bytes;
}

struct DamagedCase {
  const char *name;
  std::string file;                  // the log before
  bool shrink;                       // else a record "d" is written
  std::vector<std::string> records;  // after
};

void PrintTo(const DamagedCase &param, std::ostream *out) { *out << param.name; }

class DamagedLog : public testing::TestWithParam<DamagedCase> {};

// Text 1 of the record the writer adds to a damaged log.
const std::string kD(11, 'd');

// As a user: a shrink of the log by drop bytes, or else the writing of a
// record whose text 1 is text.
approot::RunResult ShrinkOrWrite(ApplianceRoot &root, bool shrink, int drop, const std::string &text) {
  return root.runBody(
      [shrink, drop, &text] {
        if (shrink) return LogShrink(drop, kLog) == 0 ? 0 : 1;
        return VELTLogSet(3, 1, 1, text.c_str(), nullptr, nullptr, nullptr) == 0 ? 0 : 1;
      },
      WithUser());
}

// A record whose texts do not fill it exactly is dropped, with a log line,
// rather than left where readers start or copied on: the writer's head
// never rests on one, and a shrink copies only whole records.
TEST_P(DamagedLog, KeepsOnlyWholeRecords) {
  const DamagedCase &param = GetParam();
  ApplianceRoot root;
  root.makeFolder("/var/log");
  root.writeFile("/etc/veltlog.conf", Settings(256));
  root.writeFile(kLog, param.file, 0600);
  auto result = ShrinkOrWrite(root, param.shrink, 0, kD);
  ASSERT_EQ(result.exitStatus, 0);
  Ring ring = ReadRing(root.readFile(kLog));
  ASSERT_EQ(ring.error, "");
  EXPECT_EQ(Records(ring), param.records);
  bool logged = false;
  for (const std::string &message : root.syslogMessages())
    logged = logged || message.find("damaged record") != std::string::npos;
  EXPECT_TRUE(logged);
}

// Logs of at most 256 bytes: unwrapped data a, b, c from 16 to 136, or
// wrapped data whose head is at 96 with the wrap mark at 176.
const std::vector<std::string> kBCD = {Whole40('b'), Whole40('c'), SetNow(kD)};
const std::vector<std::string> kBXD = {Whole40('b'), Whole40('x'), SetNow(kD)};
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedLog,
    testing::Values(DamagedCase{"WriterStepsOverAnOverrunAtTheHead",
                                LogHeader(16, 136) + OverrunRecord40('a') + Record40('b') + Record40('c'), false, kBCD},
                    DamagedCase{"WriterStepsOverALengthPastTheTail",
                                LogHeader(16, 136) + LongRecord40('a') + Record40('b') + Record40('c'), false, kBCD},
                    DamagedCase{"WriterStepsOverAnOverrunAtAWrappedHead",
                                LogHeader(96, 56) + Record40('x') + std::string(40, 'z') + OverrunRecord40('a') +
                                    Record40('b') + std::string(2, '\0'),
                                false, kBXD},
                    DamagedCase{"WriterStepsOverALengthPastTheEnd",
                                LogHeader(96, 56) + Record40('x') + std::string(40, 'z') + LongRecord40('a') +
                                    Record40('b') + std::string(2, '\0'),
                                false, kBXD},
                    DamagedCase{"ShrinkDropsAnOverrunRecord",
                                LogHeader(16, 136) + Record40('a') + OverrunRecord40('b') + Record40('c'),
                                true,
                                {Whole40('a'), Whole40('c')}},
                    DamagedCase{"ShrinkDropsAnOverrunInWrappedData",
                                LogHeader(96, 56) + Record40('x') + std::string(40, 'z') + Record40('a') +
                                    OverrunRecord40('b') + std::string(2, '\0'),
                                true,
                                {Whole40('a'), Whole40('x')}}),
    [](const auto &info) { return std::string(info.param.name); });

// Forty records of 40 bytes, the i-th (from 0) with text 1 made of the
// character '!' + i, whose 20th record's length field (or whole record) is
// damaged. Unwrapped: records 1 to 40 from 16 to 1616. Wrapped: records 31
// to 40 from 16 to 416, free bytes up to the head at 616, records 1 to 30
// from there to the wrap mark at 1816, the end of the file.
enum class Damage { kLength0, kLength1, kLength24, kLengthPlus2, kLengthMinus2, kLengthFFFF, kZeroed };

// The length field each damage writes (a zeroed record has none).
uint32_t DamagedLength(Damage damage) {
  switch (damage) {
    case Damage::kLength0:
      return 0;
    case Damage::kLength1:
      return 1;
    case Damage::kLength24:
      return 24;
    case Damage::kLengthPlus2:
      return 42;
    case Damage::kLengthMinus2:
      return 38;
    case Damage::kLengthFFFF:
      return 0xFFFF;
    case Damage::kZeroed:
      break;
  }
  return 0;
}

std::string DamagedRecord20(Damage damage) {
  if (damage == Damage::kZeroed) return std::string(40, '\0');
  std::string record = Record40('!' + 19);
  uint32_t length = DamagedLength(damage);
  record[0] = static_cast<char>(length);
  record[1] = static_cast<char>(length >> 8);
  return record;
}

std::string FortyRecords(Damage damage, int first, int last) {
  std::string records;
  for (int i = first; i < last; ++i)
    records += i == 19 ? DamagedRecord20(damage) : Record40(static_cast<char>('!' + i));
  return records;
}

std::string FortyRecordLog(Damage damage, bool wrapped) {
  if (!wrapped) return LogHeader(16, 1616) + FortyRecords(damage, 0, 40);
  return LogHeader(616, 416) + FortyRecords(damage, 30, 40) + std::string(200, 'z') + FortyRecords(damage, 0, 30) +
         std::string(2, '\0');
}

// Records first to last (from 0), without the 20th.
std::vector<std::string> FortyWithout20(int first, int last) {
  std::vector<std::string> records;
  for (int i = first; i < last; ++i)
    if (i != 19) records.push_back(Whole40(static_cast<char>('!' + i)));
  return records;
}

// The writer's text 1 for the forty records: with the 24 header bytes and
// user "u", a record of 800 (1000 when wrapped) bytes, which frees the
// space of records 1 to 21.
std::string WriterText(bool wrapped) { return std::string((wrapped ? 1000 : 800) - 25, '~'); }

// The forty records with the 20th damaged, after the writer added its
// record (with a maximum of 2048) or a shrink dropped six records; every
// read of the body hands over at most readCap bytes (0: no cap).
Ring FortyAfter(Damage damage, bool wrapped, bool shrink, size_t readCap = 0) {
  ApplianceRoot root;
  root.makeFolder("/var/log");
  root.writeFile("/etc/veltlog.conf", Settings(2048));
  root.writeFile(kLog, FortyRecordLog(damage, wrapped), 0600);
  const std::string text = WriterText(wrapped);
  auto result = root.runBody(
      [shrink, readCap, &text] {
        gReadCap = readCap;
        if (shrink) return LogShrink(6 * 40, kLog) == 0 ? 0 : 1;
        return VELTLogSet(3, 1, 1, text.c_str(), nullptr, nullptr, nullptr) == 0 ? 0 : 1;
      },
      WithUser());
  EXPECT_EQ(result.exitStatus, 0);
  return ReadRing(root.readFile(kLog));
}

// What FortyAfter leaves when only the damaged record is lost.
std::vector<std::string> FortyWithoutTheDamaged(bool wrapped, bool shrink) {
  if (shrink) return FortyWithout20(6, 40);
  std::vector<std::string> records = FortyWithout20(21, 40);
  records.push_back(SetNow(WriterText(wrapped)));
  return records;
}

class OneDamagedLength : public testing::TestWithParam<std::tuple<Damage, bool>> {};

// The writer drops records from the head over the damaged one and goes on
// with the next whole record: only the damaged record is lost, in data
// that wraps or not.
TEST_P(OneDamagedLength, WriterLosesOnlyThatRecord) {
  auto [damage, wrapped] = GetParam();
  Ring ring = FortyAfter(damage, wrapped, false);
  ASSERT_EQ(ring.error, "");
  EXPECT_EQ(Records(ring), FortyWithoutTheDamaged(wrapped, false));
}

// A shrink that drops six records keeps every other whole one.
TEST_P(OneDamagedLength, ShrinkLosesOnlyThatRecord) {
  auto [damage, wrapped] = GetParam();
  Ring ring = FortyAfter(damage, wrapped, true);
  ASSERT_EQ(ring.error, "");
  EXPECT_EQ(Records(ring), FortyWithoutTheDamaged(wrapped, true));
}

// The search after a damaged record reads the rest of the log whole, however
// many reads that takes: Linux hands at most 0x7ffff000 bytes to one read,
// so in a log of 2 GiB the records after a damaged one lie past the first.
// Here each read hands over at most 64 bytes.
TEST(EventLogShortReads, ResyncReadsTheWholeRest) {
  for (bool wrapped : {false, true}) {
    for (bool shrink : {false, true}) {
      SCOPED_TRACE(std::string(wrapped ? "wrapped" : "unwrapped") + (shrink ? ", shrink" : ", writer"));
      Ring ring = FortyAfter(Damage::kLengthFFFF, wrapped, shrink, 64);
      ASSERT_EQ(ring.error, "");
      EXPECT_EQ(Records(ring), FortyWithoutTheDamaged(wrapped, shrink));
    }
  }
}

std::string DamageCaseName(const testing::TestParamInfo<std::tuple<Damage, bool>> &info) {
  static const char *const kNames[] = {"Length0",      "Length1",    "Length24",         "LengthPlus2",
                                       "LengthMinus2", "LengthFFFF", "WholeRecordZeroed"};
  return std::string(kNames[static_cast<int>(std::get<0>(info.param))]) +
         (std::get<1>(info.param) ? "Wrapped" : "Unwrapped");
}

INSTANTIATE_TEST_SUITE_P(Damage, OneDamagedLength,
                         testing::Combine(testing::Values(Damage::kLength0, Damage::kLength1, Damage::kLength24,
                                                          Damage::kLengthPlus2, Damage::kLengthMinus2,
                                                          Damage::kLengthFFFF, Damage::kZeroed),
                                          testing::Bool()),
                         DamageCaseName);

// Damage that holds something shaped like a record: the data goes on at the
// next record we could have written and that chains whole up to the tail,
// so only the damaged record is lost and nothing in it becomes a record.
struct ResyncCase {
  const char *name;
  std::string damaged;                    // the damaged record's bytes
  std::string after;                      // the whole records after it
  std::vector<std::string> afterRecords;  // their fields
};

void PrintTo(const ResyncCase &param, std::ostream *out) { *out << param.name; }

// A record of 100 bytes whose text 1 begins with 24 bytes without a NUL,
// shaped as a header that adds up to 1675 bytes (5 texts of 257 and one of
// 366) and so ends where the fifth record after it begins; its own length
// is then damaged.
std::string HeaderShapedText() {
  std::string forged = std::string(2, '\0') + std::string(22, '\x41');
  for (int field : {0, 8, 10, 16, 18, 20}) forged[field] = forged[field + 1] = 1;
  forged[0] = static_cast<char>(1675 & 0xFF);
  forged[1] = static_cast<char>(1675 >> 8);
  forged[22] = static_cast<char>(366 & 0xFF);
  forged[23] = static_cast<char>(366 >> 8);
  std::string record = WholeRecord(100, 'r');
  record.replace(25, forged.size(), forged);
  record[0] = record[1] = static_cast<char>(0xFF);
  return record;
}

// 40 bytes of damage (a torn write over older data) holding a whole record
// of 30 bytes with an empty ident at offset 4; the bytes after that record
// start none.
std::string ShortRecordInsideTheDamage() {
  std::string inner(30, '\0');
  inner[0] = 30;
  inner[16] = 6;
  inner.replace(24, 6, std::string(6, 'q'));
  return std::string("\xFF\xFF\x01\x01", 4) + inner + std::string(6, 'w');
}

// Record "a" (dropped by the shrink of one byte or by the writer's head
// walk, so the damaged record is reached as a record start), the damaged
// record, then the records after it; wrapped, that runs from 136 up to the
// wrap mark, and records "x" and "y" lie from 16 to the tail at 96. The
// writer adds a record "h" of 40 bytes. The ring after it.
Ring AfterResync(const std::string &damaged, const std::string &after, bool wrapped, bool shrink) {
  std::string data = Record40('a') + damaged + after;
  std::string file =
      wrapped ? LogHeader(136, 96) + Record40('x') + Record40('y') + std::string(40, 'z') + data + std::string(2, '\0')
              : LogHeader(16, static_cast<uint32_t>(16 + data.size())) + data;
  ApplianceRoot root;
  root.makeFolder("/var/log");
  // Unwrapped, the new record does not fit after the tail.
  root.writeFile("/etc/veltlog.conf", Settings(static_cast<int>(file.size()) + (wrapped ? 64 : 24)));
  root.writeFile(kLog, file, 0600);
  auto result = ShrinkOrWrite(root, shrink, 1, std::string(15, 'h'));
  EXPECT_EQ(result.exitStatus, 0);
  return ReadRing(root.readFile(kLog));
}

// The records AfterResync leaves when only the damaged record is lost.
std::vector<std::string> OnlyTheDamagedLost(std::vector<std::string> after, bool wrapped, bool shrink) {
  if (wrapped) after.insert(after.end(), {Whole40('x'), Whole40('y')});
  if (!shrink) after.push_back(SetNow(std::string(15, 'h')));
  return after;
}

class DamagedResync : public testing::TestWithParam<std::tuple<ResyncCase, bool, bool>> {};

TEST_P(DamagedResync, LosesOnlyTheDamagedRecord) {
  auto [param, wrapped, shrink] = GetParam();
  Ring ring = AfterResync(param.damaged, param.after, wrapped, shrink);
  ASSERT_EQ(ring.error, "");
  EXPECT_EQ(Records(ring), OnlyTheDamagedLost(param.afterRecords, wrapped, shrink));
}

std::string ResyncCaseName(const testing::TestParamInfo<std::tuple<ResyncCase, bool, bool>> &info) {
  return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Wrapped" : "Unwrapped") +
         (std::get<2>(info.param) ? "Shrink" : "Writer");
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedResync,
                         testing::Combine(testing::Values(ResyncCase{"HeaderShapedText",
                                                                     HeaderShapedText(),
                                                                     WholeRecord(400, 'b') + WholeRecord(400, 'c') +
                                                                         WholeRecord(400, 'd') + WholeRecord(400, 'e') +
                                                                         Record40('f') + Record40('g'),
                                                                     {Whole(400, 'b'), Whole(400, 'c'), Whole(400, 'd'),
                                                                      Whole(400, 'e'), Whole40('f'), Whole40('g')}},
                                                          ResyncCase{"ShortRecordInsideTheDamage",
                                                                     ShortRecordInsideTheDamage(),
                                                                     Record40('b') + Record40('c'),
                                                                     {Whole40('b'), Whole40('c')}}),
                                          testing::Bool(), testing::Bool()),
                         ResyncCaseName);

// A record as VELTLogWriteRecord builds it from texts of its author's
// choosing: event 0x1180050A, no user name, texts 2 to 4 empty and a text 1
// of 4,470 bytes without a NUL. Read from 14 bytes in, the high half of its
// event id (0x1180) is a length that ends where the record does, its empty
// text 4 an empty ident, and text 1 the rest of a header (a user name of
// 257 bytes, event "EVIL") and texts: a record we could have written, made
// of the record's own header. Its length field then reads damagedLength.
constexpr uint32_t kForgingLength = 24 + 4470;

std::string ForgingRecord(uint32_t damagedLength) {
  auto u16 = [](uint32_t value) { return std::string{static_cast<char>(value), static_cast<char>(value >> 8)}; };
  // The forged header's user-name length, event and text lengths (257, 257,
  // 257 and 3,428 bytes): no NUL among them.
  std::string text1 = u16(257) + "EVIL" + u16(257) + u16(257) + u16(257) + u16(3428);
  text1 += std::string(4470 - text1.size(), 'e');
  setenv("USERNAME", "", 1);
  uint8_t *bytes = nullptr;
  int length = LogRecordBuild(&bytes, 1, 0x1180050A, text1.c_str(), "", "", "");
  std::string record(reinterpret_cast<const char *>(bytes), static_cast<size_t>(length));
  std::free(bytes);
  EXPECT_EQ(record.size(), kForgingLength);
  record[0] = static_cast<char>(damagedLength);
  record[1] = static_cast<char>(damagedLength >> 8);
  return record;
}

struct ForgingCase {
  const char *name;
  uint32_t damagedLength;
};

void PrintTo(const ForgingCase &param, std::ostream *out) { *out << param.name; }

class ForgedHeader : public testing::TestWithParam<std::tuple<ForgingCase, bool, bool>> {};

// No record begins inside the fixed header of a record reached as a record
// start: the damaged record is lost whole and nothing of it is read as a
// record.
TEST_P(ForgedHeader, IsNeverTakenForARecord) {
  auto [param, wrapped, shrink] = GetParam();
  Ring ring = AfterResync(ForgingRecord(param.damagedLength), Record40('b') + Record40('c'), wrapped, shrink);
  ASSERT_EQ(ring.error, "");
  EXPECT_EQ(Records(ring), OnlyTheDamagedLost({Whole40('b'), Whole40('c')}, wrapped, shrink));
}

INSTANTIATE_TEST_SUITE_P(Damage, ForgedHeader,
                         testing::Combine(testing::Values(ForgingCase{"LengthPlus2", kForgingLength + 2},
                                                          ForgingCase{"LengthMinus1", kForgingLength - 1},
                                                          ForgingCase{"LengthFFFF", 0xFFFF}, ForgingCase{"Length0", 0}),
                                          testing::Bool(), testing::Bool()),
                         [](const auto &info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Wrapped" : "Unwrapped") +
                                  (std::get<2>(info.param) ? "Shrink" : "Writer");
                         });

// Older records after the tail (a log that once ran longer) are gone once a
// wrap mark is written there: the head that later reaches the mark goes on
// at 16 and never takes them for data.
TEST(EventLog, WrapMarkLeavesNoOlderRecordBehind) {
  ApplianceRoot root;
  root.makeFolder("/var/log");
  root.writeFile("/etc/veltlog.conf", Settings(256));
  // Records a to d from 16 to 176, then two old records up to 256.
  root.writeFile(kLog,
                 LogHeader(16, 176) + Record40('a') + Record40('b') + Record40('c') + Record40('d') + Record40('s') +
                     Record40('t'),
                 0600);
  // Records of 80 bytes (header, user "u", 55 bytes of text 1): e wraps
  // and drops a to c, f drops d and reaches the wrap mark.
  auto result = root.runBody(
      [] {
        for (char c : {'e', 'f'})
          if (VELTLogSet(3, 1, 1, std::string(55, c).c_str(), nullptr, nullptr, nullptr) != 0) return 1;
        return 0;
      },
      WithUser());
  ASSERT_EQ(result.exitStatus, 0);
  Ring ring = ReadRing(root.readFile(kLog));
  ASSERT_EQ(ring.error, "");
  EXPECT_EQ(Records(ring), (std::vector<std::string>{SetNow(std::string(55, 'e')), SetNow(std::string(55, 'f'))}));
}

// A log whose head was stored on the wrap mark (a writer killed between
// dropping the last old record and moving the head to 16) still takes
// records and keeps the newer data from 16 on.
TEST(EventLog, HeadOnTheWrapMarkContinuesAtSixteen) {
  ApplianceRoot root;
  root.makeFolder("/var/log");
  root.writeFile("/etc/veltlog.conf", Settings(256));
  // Records "a" (16..56) and "b" (56..96), wrap mark at 200, head on it.
  std::string file = LogHeader(200, 96) + Record40('a') + Record40('b') + std::string(104, 'z') +
                     std::string("\0\0", 2) + std::string(54, 'y');
  ASSERT_EQ(file.size(), 256u);
  root.writeFile(kLog, file, 0600);
  auto result = root.runBody(
      [] {
        for (char c : {'c', 'd', 'e', 'f'}) {
          std::string text(11, c);
          if (VELTLogSet(3, 1, 1, text.c_str(), nullptr, nullptr, nullptr) != 0) return 1;
        }
        return 0;
      },
      WithUser());
  ASSERT_EQ(result.exitStatus, 0);
  Ring ring = ReadRing(root.readFile(kLog));
  ASSERT_EQ(ring.error, "");
  std::vector<std::string> expected = {Whole40('a'), Whole40('b')};
  for (char c : {'c', 'd', 'e', 'f'}) expected.push_back(SetNow(std::string(11, c)));
  EXPECT_EQ(Records(ring), expected);
}

TEST(EventLogSettings, MissingSettingsAreWrittenWithDefaults) {
  ApplianceRoot root;
  root.makeFolder("/var/log");
  // A system log between the two maxima: kept by the first call (which still
  // uses 131072), shrunk by the second (65536 from the new settings).
  std::string big = std::string("VELT\0\0\0\0\x10\0\0\0", 12);
  std::string records;
  for (int i = 0; records.size() < 90000; ++i) {
    std::string r(1000, 'r');
    r[0] = static_cast<char>(1000 & 0xFF);
    r[1] = static_cast<char>(1000 >> 8);
    r.replace(2, 22, std::string(22, '\0'));
    r[16] = static_cast<char>(976 & 0xFF);
    r[17] = static_cast<char>(976 >> 8);
    records += r;
  }
  uint32_t tail = 16 + records.size();
  for (int i = 0; i < 4; ++i) big += static_cast<char>(tail >> (8 * i));
  root.writeFile("/var/log/veltsys.log", big + records, 0600);
  auto first = root.runBody(
      [] {
        umask(077);
        return VELTLogSet(1, 1, 1, "one", nullptr, nullptr, nullptr);
      },
      WithUser());
  ASSERT_EQ(first.exitStatus, 0);
  EXPECT_EQ(root.readFile("/etc/veltlog.conf"),
            "syslogfile\t=\t\"/var/log/veltsys.log\"\nsyslogfilesize_MAX\t=\t\"65536\"\n"
            "manlogfile\t=\t\"/var/log/veltman1.log\"\nmanlogfilesize_MAX\t=\t\"65536\"\n"
            "connlogfile\t=\t\"/var/log/veltconn.log\"\nconnlogfilesize_MAX\t=\t\"65536\"\n"
            "bkplogfile\t=\t\"/var/log/veltbackup.log\"\nbkplogfilesize_MAX\t=\t\"65536\"\n"
            "copylogfile\t=\t\"/var/log/veltcopy.log\"\ncopylogfilesize_MAX\t=\t\"65536\"\n"
            "netbkplogfile\t=\t\"/var/log/veltnetbkp.log\"\nnetbkplogfilesize_MAX\t=\t\"65536\"\n"
            "surlogfile\t=\t\"/var/log/veltsur.log\"\nsurlogfilesize_MAX\t=\t\"65536\"\n");
  struct stat status {};
  ASSERT_EQ(stat(root.hostPath("/etc/veltlog.conf").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
  std::string afterFirst = root.readFile("/var/log/veltsys.log");
  EXPECT_GT(afterFirst.size(), 65536u);
  EXPECT_EQ(ReadRing(afterFirst).records.size(), 91u);

  auto second = root.runBody([] { return VELTLogSet(2, 1, 2, "two", nullptr, nullptr, nullptr); }, WithUser());
  ASSERT_EQ(second.exitStatus, 0);
  std::string afterSecond = root.readFile("/var/log/veltsys.log");
  EXPECT_LE(afterSecond.size(), 65536u);
  Ring ring = ReadRing(afterSecond);
  ASSERT_EQ(ring.error, "");
  ASSERT_GE(ring.records.size(), 2u);
  EXPECT_EQ(ring.records[ring.records.size() - 2].texts[0], "one");
  EXPECT_EQ(ring.records.back().texts[0], "two");
}

TEST(EventLogSettings, ChangeSizeKeepsALogThatFits) {
  ApplianceRoot root;
  root.makeFolder("/var/log");
  root.writeFile("/etc/veltlog.conf", "connlogfilesize_MAX=\"65536\"\n");
  auto result = root.runBody(
      [] {
        for (int i = 0; i < 20; ++i)
          if (VELTLogSet(3, 1, i, "text", nullptr, nullptr, nullptr) != 0) return 1;
        return 0;
      },
      WithUser());
  ASSERT_EQ(result.exitStatus, 0);
  std::string before = root.readFile("/var/log/veltconn.log");
  for (int maximum : {static_cast<int>(before.size()), 100000}) {
    auto change = root.runBody([maximum] { return VELTLogChangeSize(maximum, 3); });
    EXPECT_EQ(change.exitStatus, 0);
    EXPECT_EQ(root.readFile("/var/log/veltconn.log"), before);
  }
  auto shrink = root.runBody([] { return VELTLogChangeSize(200, 3); });
  EXPECT_EQ(shrink.exitStatus, 0);
  std::string after = root.readFile("/var/log/veltconn.log");
  EXPECT_LE(after.size(), 200u);
  Ring ring = ReadRing(after);
  ASSERT_EQ(ring.error, "");
  ASSERT_FALSE(ring.records.empty());
  EXPECT_EQ(ring.records.back().eventId, 19u);
  auto missing = root.runBody([] { return VELTLogChangeSize(200, 5); });
  EXPECT_EQ(missing.exitStatus, 0);
  EXPECT_FALSE(root.exists("/var/log/veltbackup.log"));
}

// Writers of several processes append while others shrink the log without
// dropping anything: every record written ends up in the log, in each
// writer's order.
TEST(EventLogConcurrency, AppendsDuringShrinksAreKept) {
  ApplianceRoot root;
  root.makeFolder("/var/log");
  root.writeFile("/etc/veltlog.conf", Settings(1 << 20));
  constexpr int kWriters = 4, kRecords = 150;
  auto result = root.runBody(
      [] {
        std::vector<pid_t> children;
        for (int writer = 0; writer <= kWriters; ++writer) {
          pid_t child = fork();
          if (child == 0) {
            for (int i = 0; i < kRecords; ++i) {
              if (writer == kWriters) {
                // The log is made by the first writer and never removed: a
                // shrink that fails must not have found it there first.
                bool existed = access(kLog, F_OK) == 0;
                if (LogShrink(0, kLog) != 0 && existed) _exit(10);
                continue;
              }
              std::string text = std::to_string(writer) + ":" + std::to_string(i);
              if (VELTLogSet(3, 1, 0, text.c_str(), nullptr, nullptr, nullptr) != 0) _exit(11);
            }
            _exit(0);
          }
          children.push_back(child);
        }
        int failures = 0;
        for (pid_t child : children) {
          int status = 0;
          waitpid(child, &status, 0);
          if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
        }
        if (failures != 0) return 1;
        Ring ring = ReadRing(ReadWholeFileOrEmpty(kLog));
        if (!ring.error.empty()) return 2;
        std::vector<int> next(kWriters, 0);
        for (const Record &record : ring.records) {
          int writer = record.texts[0][0] - '0';
          if (record.texts[0] != std::to_string(writer) + ":" + std::to_string(next[writer]++)) return 3;
        }
        for (int count : next)
          if (count != kRecords) return 4;
        return 0;
      },
      WithUser());
  EXPECT_EQ(result.exitStatus, 0);
}

// A writer or shrinker killed at any moment leaves whole records in order:
// the newest run of a sequence, without gaps.
TEST(EventLogCrash, KillsDuringAppendsAndShrinksLeaveWholeRecords) {
  ApplianceRoot root;
  root.makeFolder("/var/log");
  root.writeFile("/etc/veltlog.conf", Settings(1024));
  auto result = root.runBody(
      [] {
        std::mt19937 random(7);
        int next = 0;
        for (int round = 0; round < 40; ++round) {
          pid_t child = fork();
          if (child == 0) {
            for (int i = next;; ++i) {
              std::string text = std::to_string(i) + std::string(i % 90, '.');
              VELTLogSet(3, 1, i, text.c_str(), nullptr, nullptr, nullptr);
              if (i % 7 == 0) LogShrink(100, kLog);
            }
          }
          usleep(200 + random() % 20000);
          kill(child, SIGKILL);
          waitpid(child, nullptr, 0);
          Ring ring = ReadRing(ReadWholeFileOrEmpty(kLog));
          if (!ring.error.empty()) {
            std::fprintf(stderr, "round %d: %s\n", round, ring.error.c_str());
            return 1;
          }
          for (size_t i = 1; i < ring.records.size(); ++i) {
            if (ring.records[i].eventId != ring.records[i - 1].eventId + 1) {
              std::fprintf(stderr, "round %d: gap after %u\n", round, ring.records[i - 1].eventId);
              return 2;
            }
          }
          if (!ring.records.empty()) next = static_cast<int>(ring.records.back().eventId) + 1;
        }
        return 0;
      },
      WithUser());
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
}

}  // namespace
