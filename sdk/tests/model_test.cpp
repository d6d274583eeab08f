// The model and edition queries, answered inside a throwaway appliance root.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cstdio>

#include <ostream>
#include <string>

#include "approot/appliance_root.h"
#include "velt/model.h"

namespace {

using approot::ApplianceRoot;

struct EditionCase {
  const char *name;
  const char *veltinfo;  // "/etc.defaults/veltinfo.conf"
  int expected;
};

// Lets googletest print a case by its name alone when it reports a failure.
void PrintTo(const EditionCase &param, std::ostream *out) { *out << param.name; }

class VondelEdition : public testing::TestWithParam<EditionCase> {};

// The settings file is written into the fresh root before the body runs, so the query reads only
// this case's text.
TEST_P(VondelEdition, FollowsTheModelIdentifier) {
  ApplianceRoot root;
  root.writeFile("/etc.defaults/veltinfo.conf", GetParam().veltinfo);
  auto result = root.runBody([] { return VELTIsVondelEdition(); });
  EXPECT_EQ(result.exitStatus, GetParam().expected);
}

// The expected values follow the names: "ab_vondel" (nine letters ending in "vondel") gives 1,
// "vondel" alone gives 0, "sdkdebug" gives 1, and "nestora_VONDEL" gives 0 because the case
// differs; the name generator reuses each case's name.
INSTANTIATE_TEST_SUITE_P(Identifiers, VondelEdition,
                         testing::Values(EditionCase{"NineLettersEndingInVondel", "unique=\"ab_vondel\"\n", 1},
                                         EditionCase{"VondelAloneIsTooShortForTheSuffix", "unique=\"vondel\"\n", 0},
                                         EditionCase{"SdkDebugPrefix", "unique=\"sdkdebug\"\n", 1},
                                         EditionCase{"SuffixIsCaseSensitive", "unique=\"nestora_VONDEL\"\n", 0},
                                         EditionCase{"StandardModel", "unique=\"veltrion_powerpc_808q+_1hd\"\n", 0},
                                         EditionCase{"ShortIdentifier", "unique=\"abc\"\n", 0},
                                         EditionCase{"NoIdentifier", "supportraid=\"yes\"\n", 0}),
                         [](const auto &info) { return std::string(info.param.name); });

// No settings file is written here, so the query has nothing to read and must answer 0.
TEST(VondelEdition, UnreadableSettingsCountAsStandard) {
  ApplianceRoot root;
  auto result = root.runBody([] { return VELTIsVondelEdition(); });
  EXPECT_EQ(result.exitStatus, 0);
}

// Each case pairs the text placed in the kernel's hardware-version file with the answer expected
// from VELTIsVondelEdition().
struct HardwareVersionCase {
  const char *name;
  const char *line;  // what the kernel reports as the hardware version
  int expected;
};

void PrintTo(const HardwareVersionCase &param, std::ostream *out) { *out << param.name; }

class VondelHardware : public testing::TestWithParam<HardwareVersionCase> {};

// A standard-looking identifier leaves the decision to the hardware version,
// whose last character (its newline) is dropped unseen.
TEST_P(VondelHardware, FollowsTheHardwareVersionOfAPlainIdentifier) {
  ApplianceRoot root;
  // "veltrion_808" matches neither the suffix nor the debug prefix of the identifier cases above,
  // so only the hardware version can give 1.
  root.writeFile("/etc.defaults/veltinfo.conf", "unique=\"veltrion_808\"\n");
  const char *line = GetParam().line;
  auto result = root.runBody([line] {
    // The kernel's folder is replaced in this root's private mounts only.
    if (mount("tmpfs", "/proc/sys/kernel", "tmpfs", 0, nullptr) != 0) return 90;
    // The mount leaves the folder empty, so opening with "w" creates the version file.
    std::FILE *file = std::fopen("/proc/sys/kernel/velt_hw_version", "w");
    if (file == nullptr) return 91;
    std::fputs(line, file);
    std::fclose(file);
    return VELTIsVondelEdition();
  });
  EXPECT_EQ(result.exitStatus, GetParam().expected);
}

// With the last character dropped, "DS-107-j\n" becomes "DS-107-j" and gives 1, while "DS-107-j"
// becomes "DS-107-" and gives 0; an empty file gives 0 as well.
INSTANTIATE_TEST_SUITE_P(Versions, VondelHardware,
                         testing::Values(HardwareVersionCase{"EndsInJ", "DS-107-j\n", 1},
                                         HardwareVersionCase{"OnlyTheMark", "-j\n", 1},
                                         HardwareVersionCase{"MarkWithoutNewline", "DS-107-j", 0},
                                         HardwareVersionCase{"OtherBoard", "DS-107-k\n", 0},
                                         HardwareVersionCase{"Empty", "", 0}),
                         [](const auto &info) { return std::string(info.param.name); });

struct RaidCase {
  const char *name;
  const char *answer;  // what "/bin/get_key_value" prints
  int expected;
};

void PrintTo(const RaidCase &param, std::ostream *out) { *out << param.name; }

class SupportRaid : public testing::TestWithParam<RaidCase> {};

TEST_P(SupportRaid, ReadsTheFactorySetting) {
  ApplianceRoot root;
  // The real program is replaced, so the answer comes from the case and every call to it is
  // recorded.
  root.installStandIn("/bin/get_key_value", 0, GetParam().answer);
  auto result = root.runBody([] { return VELTConfSupportRaid(); });
  EXPECT_EQ(result.exitStatus, GetParam().expected);
  // The query must run the program exactly once, with the factory settings file and the
  // "supportraid" key.
  EXPECT_EQ(root.recordedCommands(),
            std::vector<std::string>{"/bin/get_key_value /etc.defaults/veltinfo.conf supportraid"});
}

// "YeS" and "yesterday" both give 1, so the start of the answer is matched without regard to case;
// "ye", "no" and an empty answer give 0.
INSTANTIATE_TEST_SUITE_P(Answers, SupportRaid,
                         testing::Values(RaidCase{"Yes", "yes\n", 1}, RaidCase{"AnyCase", "YeS\n", 1},
                                         RaidCase{"MoreTextAfterYes", "yesterday\n", 1},
                                         RaidCase{"TwoLetters", "ye\n", 0}, RaidCase{"No", "no\n", 0},
                                         RaidCase{"NoAnswer", "", 0}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
