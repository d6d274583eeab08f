// Partition sizes of the system disk as the "/sbin/sfdisk" of the appliance
// lists them (a recording stand-in prints one line).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "approot/appliance_root.h"
#include "flash_test_support.h"
#include "velt/disk.h"

namespace {

using approot::ApplianceRoot;
using testing::ElementsAre;
using testing::IsEmpty;

// One listing printed by sfdisk and the answer RCPartitionConfigs must give for it.
struct PartitionCase {
  const char *name;
  int partition;
  const char *disk;
  const char *listing;   // what sfdisk prints
  std::string expected;  // "size start id", or "-1"
  const char *command;   // what was run, null: nothing
};

void PrintTo(const PartitionCase &param, std::ostream *out) { *out << param.name; }

class PartitionConfigs : public testing::TestWithParam<PartitionCase> {};

TEST_P(PartitionConfigs, ReadsTheFirstListedLine) {
  ApplianceRoot root;
  // /sbin/sfdisk inside the root prints the case's listing, and the command lines it is run with
  // are recorded.
  root.installStandIn("/sbin/sfdisk", 0, GetParam().listing);
  const PartitionCase &param = GetParam();
  std::string answer = flashtest::Probe(root, [&] {
    unsigned start = 0, id = 0;
    // Size, start and id come from the fourth, second and fifth columns. "/dev/hda1 63 4980797
    // 4980735 83 Linux" gives size 4980735, start 63 and id 0x83; the third column is not
    // reported.
    long long size = RCPartitionConfigs(param.partition, param.disk, &start, &id);
    // A negative size is the failure result and is returned alone, without start or id.
    if (size < 0) return std::to_string(size);
    char text[64];
    std::snprintf(text, sizeof text, "%lld %u 0x%x", size, start, id);
    return std::string(text);
  });
  EXPECT_EQ(answer, param.expected);
  // "hda" and "/dev/sda" both become a "/dev/<name>" argument. Partition 0, a shell character,
  // upper case or nothing after "/dev/" are refused before sfdisk runs, so nothing is recorded. A
  // listing lacking the column after the id, or with too few columns, gives -1 even though sfdisk
  // ran.
  if (param.command)
    EXPECT_THAT(root.recordedCommands(), ElementsAre(param.command));
  else
    EXPECT_THAT(root.recordedCommands(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Listings, PartitionConfigs,
    testing::Values(
        PartitionCase{"LinuxPartition", 1, "hda", "/dev/hda1            63   4980797   4980735  83  Linux\n",
                      "4980735 63 0x83", "/sbin/sfdisk -l -uS -N1 /dev/hda"},
        PartitionCase{"DevicePrefixIsDropped", 3, "/dev/sda", "/dev/sda3\t9960000\t9999999\t40000\tfd\tLinux raid\n",
                      "40000 9960000 0xfd", "/sbin/sfdisk -l -uS -N3 /dev/sda"},
        PartitionCase{"IdWithoutAFurtherColumn", 1, "hda", "/dev/hda1 63 4980797 4980735 83\n", "-1",
                      "/sbin/sfdisk -l -uS -N1 /dev/hda"},
        PartitionCase{"TooFewColumns", 1, "hda", "/dev/hda1 63 4980797\n", "-1", "/sbin/sfdisk -l -uS -N1 /dev/hda"},
        PartitionCase{"NoOutput", 2, "hda", "", "-1", "/sbin/sfdisk -l -uS -N2 /dev/hda"},
        PartitionCase{"PartitionZero", 0, "hda", "/dev/hda1 63 4980797 4980735 83 Linux\n", "-1", nullptr},
        PartitionCase{"ShellInTheDiskName", 1, "hda;reboot", "/dev/hda1 63 1 1 83 Linux\n", "-1", nullptr},
        PartitionCase{"UpperCaseDiskName", 1, "HDA", "/dev/hda1 63 1 1 83 Linux\n", "-1", nullptr},
        PartitionCase{"EmptyDiskName", 1, "/dev/", "/dev/hda1 63 1 1 83 Linux\n", "-1", nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
