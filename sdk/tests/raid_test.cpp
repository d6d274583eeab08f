// RAID arrays read through the md simulator and a member tree of fixture
// files, inside a throwaway appliance root.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "approot/appliance_root.h"
#include "flash_test_support.h"
#include "md_sim.h"
#include "velt/raid.h"
#include "vlib/error.h"

namespace {

using approot::ApplianceRoot;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// One member of an array, as the member tree describes it.
struct Member {
  const char *name;            // kernel name, as in "dev-<name>"
  const char *state;           // first line of "state"
  const char *slot = nullptr;  // first line of "slot", null: no file
};

// Creates /sys/block/md<md>/md/dev-<name>/state for each member, plus slot when given. A member
// with no slot file differs from one whose slot reads "none".
void WriteMembers(ApplianceRoot &root, int md, const std::vector<Member> &members) {
  for (const Member &member : members) {
    std::string folder = "/sys/block/md" + std::to_string(md) + "/md/dev-" + member.name;
    root.writeFile(folder + "/state", member.state);
    if (member.slot != nullptr) root.writeFile(folder + "/slot", member.slot);
  }
}

// The record as one line, for comparing whole answers.
std::string Describe(const VELTRAIDINFO &info) {
  // The fixed buffer holds only the header fields; member paths are appended to the std::string,
  // so a long member list is not cut off.
  char text[512];
  std::snprintf(text, sizeof text, "md%d %s level=%d status=%d raid=%d index=%d array=%llu device=%llu resync=%d,%d,%d",
                info.mdNumber, info.path, info.level, info.status, info.raidDisks, info.diskIndex,
                static_cast<unsigned long long>(info.arraySize), static_cast<unsigned long long>(info.deviceSize),
                info.resync[0], info.resync[1], info.resync[2]);
  std::string described = text;
  // Walks the member list through next until null, writing each path with its numeric state.
  for (const VELTRAIDDISK *disk = info.disks; disk != nullptr; disk = disk->next)
    described += " " + std::string(disk->path) + ":" + std::to_string(disk->state);
  return described;
}

// Runs VELTRaidInfoGet in a probe process. The answer holds the result, the record when one was
// filled in, and the error code in hex whenever the result is not 1. VELTRaidInfoFree is called
// even when info stays null.
std::string ReadInfo(ApplianceRoot &root, const char *path) {
  return flashtest::Probe(root, [path] {
    VELTRAIDINFO *info = nullptr;
    int result = VELTRaidInfoGet(path, &info);
    std::string answer = std::to_string(result);
    if (info != nullptr) answer += " " + Describe(*info);
    if (result != 1) {
      char code[16];
      std::snprintf(code, sizeof code, " 0x%04X", VLIBErrGet());
      answer += code;
    }
    VELTRaidInfoFree(info);
    return answer;
  });
}

struct ArrayCase {
  const char *name;
  mdsim::ArrayRecord array;
  std::vector<Member> members;  // in folder order; the list comes out reversed
  std::string expected;
};

void PrintTo(const ArrayCase &param, std::ostream *out) { *out << param.name; }

// Builds a simulated array record. The default 1000 kilobytes is reported as 1000 * 1024 = 1024000
// bytes. resync must hold at least three values, since all three are copied.
mdsim::ArrayRecord Array(int level, int raidDisks, int32_t sizeKilobytes = 1000, uint64_t deviceBytes = 2048000,
                         std::vector<int32_t> resync = {0, 0, 0}) {
  mdsim::ArrayRecord record;
  record.level = level;
  record.raidDisks = raidDisks;
  record.sizeKilobytes = sizeKilobytes;
  record.deviceBytes = deviceBytes;
  for (int i = 0; i < 3; ++i) record.resync[i] = resync[i];
  return record;
}

class RaidInfo : public testing::TestWithParam<ArrayCase> {};

// Status is 1 when every raid disk is in sync. It is 2 when the level absorbs the loss: one of two
// mirrors, one of three RAID5 members, two of four RAID6 members. Otherwise it is 3, as for a
// write error, no member folder, or a linear array missing a member.
TEST_P(RaidInfo, ReadsTheArrayAndItsMembers) {
  ApplianceRoot root;
  mdsim::WriteArray(root.hostPath(mdsim::kFolder), 0, GetParam().array);
  WriteMembers(root, 0, GetParam().members);
  // Reported levels map from the simulator's: 1 gives 2, 5 gives 3, 6 gives 4, -1 gives 5 and 10
  // gives 0. Member states: in_sync 0, faulty 1, write_error 2, spare with a slot number 3, spare
  // with slot "none" 4.
  EXPECT_EQ(ReadInfo(root, "/dev/md0"), GetParam().expected);
}

// Resync values {1, 500, 1000} pass through unchanged, while {1, 0, 1000} is reported as 2,0,0.
// With "sdca" at the head of the list the index is 2; names such as sda3 give -1.
INSTANTIATE_TEST_SUITE_P(
    Arrays, RaidInfo,
    testing::Values(
        ArrayCase{"MirrorInSync",
                  Array(1, 2),
                  {{"sda3", "in_sync\n"}, {"sdb3", "in_sync\n"}},
                  "1 md0 /dev/md0 level=2 status=1 raid=2 index=-1 array=1024000 device=2048000 resync=0,0,0 "
                  "/dev/sdb3:0 /dev/sda3:0"},
        ArrayCase{"MirrorMissingOne",
                  Array(1, 2),
                  {{"sda3", "in_sync\n"}},
                  "1 md0 /dev/md0 level=2 status=2 raid=2 index=-1 array=1024000 device=2048000 resync=0,0,0 "
                  "/dev/sda3:0"},
        ArrayCase{"Raid5OneFaulty",
                  Array(5, 3),
                  {{"sda3", "in_sync\n"}, {"sdb3", "faulty\n"}, {"sdc3", "in_sync\n"}},
                  "1 md0 /dev/md0 level=3 status=2 raid=3 index=-1 array=1024000 device=2048000 resync=0,0,0 "
                  "/dev/sdc3:0 /dev/sdb3:1 /dev/sda3:0"},
        ArrayCase{"Raid5TwoFaultyIsCrashed",
                  Array(5, 3),
                  {{"sda3", "faulty\n"}, {"sdb3", "faulty\n"}, {"sdc3", "in_sync\n"}},
                  "1 md0 /dev/md0 level=3 status=3 raid=3 index=-1 array=1024000 device=2048000 resync=0,0,0 "
                  "/dev/sdc3:0 /dev/sdb3:1 /dev/sda3:1"},
        ArrayCase{
            "Raid6TwoMissingWithSpares",
            Array(6, 4),
            {{"sda3", "in_sync\n"}, {"sdb3", "in_sync\n"}, {"sdc3", "spare\n", "none\n"}, {"sdd3", "spare\n", "2\n"}},
            "1 md0 /dev/md0 level=4 status=2 raid=4 index=-1 array=1024000 device=2048000 resync=0,0,0 "
            "/dev/sdd3:3 /dev/sdc3:4 /dev/sdb3:0 /dev/sda3:0"},
        ArrayCase{"LinearToleratesNoLoss",
                  Array(-1, 2),
                  {{"sda3", "in_sync\n"}},
                  "1 md0 /dev/md0 level=5 status=3 raid=2 index=-1 array=1024000 device=2048000 resync=0,0,0 "
                  "/dev/sda3:0"},
        ArrayCase{"WriteErrorCrashes",
                  Array(1, 2),
                  {{"sda3", "in_sync\n"}, {"sdb3", "in_sync,write_error\n"}},
                  "1 md0 /dev/md0 level=2 status=3 raid=2 index=-1 array=1024000 device=2048000 resync=0,0,0 "
                  "/dev/sdb3:2 /dev/sda3:0"},
        ArrayCase{"NoMemberFolderIsCrashed",
                  Array(1, 2),
                  {},
                  "1 md0 /dev/md0 level=2 status=3 raid=2 index=-1 array=1024000 device=2048000 resync=0,0,0"},
        ArrayCase{"UnsupportedLevel",
                  Array(10, 2),
                  {{"sda3", "in_sync\n"}, {"sdb3", "in_sync\n"}},
                  "1 md0 /dev/md0 level=0 status=1 raid=2 index=-1 array=1024000 device=2048000 resync=0,0,0 "
                  "/dev/sdb3:0 /dev/sda3:0"},
        // 3 GiB: the kilobytes times 1024 do not fit a signed 32-bit product.
        ArrayCase{"ArrayOfThreeGigabytes",
                  Array(1, 2, 3145728, 3221225472ull),
                  {{"sda3", "in_sync\n"}, {"sdb3", "in_sync\n"}},
                  "1 md0 /dev/md0 level=2 status=1 raid=2 index=-1 array=3221225472 device=3221225472 "
                  "resync=0,0,0 /dev/sdb3:0 /dev/sda3:0"},
        ArrayCase{"ResyncWithProgress",
                  Array(1, 2, 1000, 2048000, {1, 500, 1000}),
                  {{"sda3", "in_sync\n"}, {"sdb3", "spare\n", "1\n"}},
                  "1 md0 /dev/md0 level=2 status=2 raid=2 index=-1 array=1024000 device=2048000 resync=1,500,1000 "
                  "/dev/sdb3:3 /dev/sda3:0"},
        ArrayCase{"ResyncStarting",
                  Array(1, 2, 1000, 2048000, {1, 0, 1000}),
                  {{"sda3", "in_sync\n"}, {"sdb3", "in_sync\n"}},
                  "1 md0 /dev/md0 level=2 status=1 raid=2 index=-1 array=1024000 device=2048000 resync=2,0,0 "
                  "/dev/sdb3:0 /dev/sda3:0"},
        // Two letters after "/dev/sd" at the head of the list name the disk.
        ArrayCase{"DiskIndexFromTwoLetters",
                  Array(1, 2),
                  {{"sdab", "in_sync\n"}, {"sdca", "in_sync\n"}},
                  "1 md0 /dev/md0 level=2 status=1 raid=2 index=2 array=1024000 device=2048000 resync=0,0,0 "
                  "/dev/sdca:0 /dev/sdab:0"}),
    [](const auto &info) { return std::string(info.param.name); });

struct FailureCase {
  const char *name;
  const char *path;
  bool inactive;      // the array answers GET_ARRAY_INFO with ENODEV
  int resyncError;    // errno of the resync-state request
  bool brokenMember;  // a member folder without its "state" file
  // Result and error code as ReadInfo prints them.
  std::string expected;
};

void PrintTo(const FailureCase &param, std::ostream *out) { *out << param.name; }

class RaidInfoFailure : public testing::TestWithParam<FailureCase> {};

// No case prints a record, so info stays null on every failure. A path outside /dev/md, an absent
// array, ENOTTY on the resync request or a member folder without state gives -1; an inactive node
// gives 0.
TEST_P(RaidInfoFailure, AllocatesNothingForTheCaller) {
  ApplianceRoot root;
  mdsim::ArrayRecord array = GetParam().inactive ? mdsim::InactiveNode() : Array(1, 2);
  array.errors[mdsim::kResyncState] = GetParam().resyncError;
  mdsim::WriteArray(root.hostPath(mdsim::kFolder), 0, array);
  WriteMembers(root, 0, {{"sda3", "in_sync\n"}});
  // Adds a second member folder with no state file inside.
  if (GetParam().brokenMember) root.makeFolder("/sys/block/md0/md/dev-sdb3");
  EXPECT_EQ(ReadInfo(root, GetParam().path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Failures, RaidInfoFailure,
                         testing::Values(FailureCase{"NotAnMdPath", "/dev/sda", false, 0, false, "-1 0xBE00"},
                                         FailureCase{"NoSuchArray", "/dev/md3", false, 0, false, "-1 0x0900"},
                                         FailureCase{"InactiveNodeIsNoArray", "/dev/md0", true, 0, false, "0 0x0600"},
                                         FailureCase{"StockDriverWithoutResyncState", "/dev/md0", false, ENOTTY, false,
                                                     "-1 0x8000"},
                                         FailureCase{"MemberWithoutState", "/dev/md0", false, 0, true, "-1 0x0900"}),
                         [](const auto &info) { return std::string(info.param.name); });

// A null path or a null output pointer gives -1, and freeing null must be accepted.
TEST(RaidInfoFailure, NullArgumentsAreRefused) {
  VELTRAIDINFO *info = nullptr;
  EXPECT_EQ(VELTRaidInfoGet(nullptr, &info), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
  EXPECT_EQ(VELTRaidInfoGet("/dev/md0", nullptr), -1);
  VELTRaidInfoFree(nullptr);
}

// Two arrays in one root. The journal holds each request for md1 exactly once, in order, but for
// the inactive md2 only the array query answered ENODEV. Neither read leaves a syslog message
// mentioning ioctl.
TEST(RaidInfoRequests, EachRequestIsIssuedOnceAndAnInactiveNodeIsNotLogged) {
  ApplianceRoot root;
  mdsim::WriteArray(root.hostPath(mdsim::kFolder), 1, Array(1, 2));
  mdsim::WriteArray(root.hostPath(mdsim::kFolder), 2, mdsim::InactiveNode());
  WriteMembers(root, 1, {{"sda3", "in_sync\n"}, {"sdb3", "in_sync\n"}});
  EXPECT_THAT(ReadInfo(root, "/dev/md1"), testing::StartsWith("1 md1"));
  EXPECT_THAT(ReadInfo(root, "/dev/md2"), "0 0x0600");
  EXPECT_THAT(mdsim::Journal(root.hostPath(mdsim::kFolder)),
              ElementsAre("GET_ARRAY_INFO /dev/md1 ok", "BLKGETSIZE64 /dev/md1 ok", "RESYNC_STATE /dev/md1 ok",
                          "GET_ARRAY_INFO /dev/md2 ENODEV"));
  EXPECT_THAT(root.syslogMessages(), Not(Contains(HasSubstr("ioctl"))));
}

TEST(RaidStatus, ToleranceFollowsTheLevel) {
  struct Row {
    int level, raidDisks;
    std::vector<int> states;
    int expected;
  };
  // State 0 counts as in sync. RAID1 of three survives with one member, RAID5 of four with three,
  // RAID6 of four with two. Level 0 needs every member. Spares (3, 4) and a write error (2) do not
  // count, and members beyond the raid disks keep the status normal.
  const Row rows[] = {
      {1, 3, {0}, VELT_RAID_DEGRADED},       {1, 3, {}, VELT_RAID_CRASHED},
      {5, 4, {0, 0, 0}, VELT_RAID_DEGRADED}, {5, 4, {0, 0, 3, 4}, VELT_RAID_CRASHED},
      {6, 4, {0, 0}, VELT_RAID_DEGRADED},    {6, 4, {0}, VELT_RAID_CRASHED},
      {0, 2, {0, 0}, VELT_RAID_NORMAL},      {0, 2, {0, 1}, VELT_RAID_CRASHED},
      {1, 2, {0, 0, 0}, VELT_RAID_NORMAL},   {1, 2, {0, 2}, VELT_RAID_CRASHED},
  };
  for (const Row &row : rows) {
    MdArrayInfo info{};
    info.level = row.level;
    info.raid_disks = row.raidDisks;
    // The list links elements of this vector, so the vector must outlive every use of the list.
    std::vector<VELTRAIDDISK> disks(row.states.size());
    VELTRAIDDISK *list = nullptr;
    for (size_t i = 0; i < disks.size(); ++i) {
      disks[i].state = row.states[i];
      VELTRaidDiskListPush(&list, &disks[i]);
    }
    int status = 0;
    ASSERT_EQ(VELTRaidDecideStatus(&info, list, &status), 0);
    EXPECT_EQ(status, row.expected) << "level " << row.level << " of " << row.raidDisks << " with "
                                    << testing::PrintToString(row.states);
  }
  int status = 0;
  // A null array record is refused with -1.
  EXPECT_EQ(VELTRaidDecideStatus(nullptr, nullptr, &status), -1);
}

}  // namespace
