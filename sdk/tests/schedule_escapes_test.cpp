// Commands that differ only in escapes are different jobs: cron runs "a%b"
// for the field "a\%b" and "a\%b" for "a\\\%b". Whatever order they are set
// in, each such text has a line of its own, found by its get, rewritten by
// its set and removed by its remove alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "approot/appliance_root.h"
#include "schedule_calls.h"
#include "velt/schedule.h"

namespace {

using approot::ApplianceRoot;

constexpr const char *kBefore = "# m h dom mon dow user command\n0\t3\t*\t*\t*\troot\t/usr/bin/keep\n";

std::string JobLine(int hour, int minute, const std::string &field) {
  return std::to_string(minute) + "\t" + std::to_string(hour) + "\t*\t*\t*\troot\t" + field + "\n";
}

// Sets each text in order, the i-th at hour and minute i + 1 (so two texts
// never share a time); 0 when every set succeeded.
int SetEach(ApplianceRoot &root, const std::vector<std::string> &texts) {
  return root
      .runBody([&texts] {
        for (size_t i = 0; i < texts.size(); ++i) {
          int hour = static_cast<int>(i) + 1;
          VELTSCHEDULE schedule = Schedule(127, hour, hour, 0, hour, texts[i].c_str());
          if (VELTScheduleSet(&schedule) != 0) return 1;
        }
        return 0;
      })
      .exitStatus;
}

// What a get of each text finds, a line each: "hour minute command", or the
// result when it is not 1.
std::string GetEach(ApplianceRoot &root, const std::vector<std::string> &texts) {
  auto result = root.runBody([&texts] {
    for (const std::string &text : texts) {
      VELTSCHEDULE schedule{};
      int found = VELTScheduleGet(text.c_str(), &schedule);
      if (found == 1)
        std::printf("%d %d %s\n", schedule.hourStart, schedule.minute, schedule.command);
      else
        std::printf("%d\n", found);
    }
    std::fflush(stdout);
    return 0;
  });
  return result.exitStatus == 0 ? result.standardOutput : "exit " + std::to_string(result.exitStatus);
}

std::string Found(int hour, const std::string &text) {
  return std::to_string(hour) + " " + std::to_string(hour) + " " + text + "\n";
}

// The crontab once text was removed from crontab.
std::string RemovedFrom(ApplianceRoot &root, const std::string &crontab, const std::string &text) {
  root.writeFile("/etc/crontab", crontab);
  auto removed = root.runBody([&text] { return VELTScheduleRemove(text.c_str()); });
  return removed.exitStatus == 0 ? root.readFile("/etc/crontab") : "exit " + std::to_string(removed.exitStatus);
}

struct EscapePair {
  const char *name;
  const char *first, *firstField;  // a text and the field written for it
  const char *second, *secondField;
};

void PrintTo(const EscapePair &param, std::ostream *out) { *out << param.name; }

const EscapePair kPairs[] = {
    {"PercentInAWord", R"(a%b)", R"(a\%b)", R"(a\%b)", R"(a\\\%b)"},
    {"PercentAfterABlank", R"(p 50%)", R"(p 50\%)", R"(p 50\%)", R"(p 50\\\%)"},
    {"PercentAtTheEnd", R"(a%)", R"(a\%)", R"(a\%)", R"(a\\\%)"},
    // The second is the first's written field without its last argument.
    {"PercentBeforeArguments", R"(q %x y)", R"(q \%x y)", R"(q \%x)", R"(q \\\%x)"},
    {"TwoBackslashes", R"(a\\b)", R"(a\\\b)", R"(a\\\b)", R"(a\\\\\b)"},
    {"TwoBackslashesAtTheEnd", R"(x\\)", R"(x\\\)", R"(x\\\)", R"(x\\\\\)"},
    // The first's field is the first itself, or is no text's field.
    {"OneBackslash", R"(a\b)", R"(a\b)", R"(a\\b)", R"(a\\\b)"},
    {"TwoBackslashesBeforeAPercent", R"(a\\%b)", R"(a\\\\\%b)", R"(a\\\%b)", R"(a\\\\\\\%b)"},
};

class EscapedTexts : public testing::TestWithParam<std::tuple<EscapePair, bool>> {};

TEST_P(EscapedTexts, AreTwoJobsInEitherOrder) {
  auto [pair, secondFirst] = GetParam();
  std::string texts[2] = {pair.first, pair.second};
  std::string fields[2] = {pair.firstField, pair.secondField};
  if (secondFirst) {
    std::swap(texts[0], texts[1]);
    std::swap(fields[0], fields[1]);
  }
  ApplianceRoot root;
  PrepareCron(root, kBefore);
  ASSERT_EQ(SetEach(root, {texts[0], texts[1]}), 0);
  const std::string lines[2] = {JobLine(1, 1, fields[0]), JobLine(2, 2, fields[1])};
  const std::string crontab = kBefore + lines[0] + lines[1];
  EXPECT_EQ(root.readFile("/etc/crontab"), crontab);
  EXPECT_EQ(GetEach(root, {texts[0], texts[1]}), Found(1, texts[0]) + Found(2, texts[1]));
  EXPECT_EQ(RemovedFrom(root, crontab, texts[0]), kBefore + lines[1]);
  EXPECT_EQ(RemovedFrom(root, crontab, texts[1]), kBefore + lines[0]);
}

INSTANTIATE_TEST_SUITE_P(Pairs, EscapedTexts, testing::Combine(testing::ValuesIn(kPairs), testing::Bool()),
                         [](const auto &info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "SecondFirst" : "FirstFirst");
                         });

// The texts of every pair in one crontab, set in the table's order. "a\\b"
// is in two pairs: its second set rewrites its own line.
TEST(EscapedTextsTogether, EachHasItsOwnLine) {
  std::vector<std::string> texts;
  std::vector<std::pair<std::string, std::string>> jobs;  // text and line, in crontab order
  std::vector<int> hours;                                 // of each job's last set
  for (const EscapePair &pair : kPairs) {
    for (auto [text, field] : {std::pair{pair.first, pair.firstField}, std::pair{pair.second, pair.secondField}}) {
      texts.push_back(text);
      int hour = static_cast<int>(texts.size());
      auto job = std::find_if(jobs.begin(), jobs.end(), [&](const auto &held) { return held.first == text; });
      if (job == jobs.end()) {
        jobs.emplace_back(text, JobLine(hour, hour, field));
        hours.push_back(hour);
      } else {
        job->second = JobLine(hour, hour, field);
        hours[static_cast<size_t>(job - jobs.begin())] = hour;
      }
    }
  }
  ASSERT_EQ(texts.size(), 16u);
  ASSERT_EQ(jobs.size(), 15u);
  ApplianceRoot root;
  PrepareCron(root, kBefore);
  ASSERT_EQ(SetEach(root, texts), 0);
  std::string crontab = kBefore, found;
  std::vector<std::string> held;
  for (size_t i = 0; i < jobs.size(); ++i) {
    crontab += jobs[i].second;
    held.push_back(jobs[i].first);
    found += Found(hours[i], jobs[i].first);
  }
  EXPECT_EQ(root.readFile("/etc/crontab"), crontab);
  EXPECT_EQ(GetEach(root, held), found);
  for (size_t i = 0; i < jobs.size(); ++i) {
    std::string rest = crontab;
    rest.erase(rest.find(jobs[i].second), jobs[i].second.size());
    EXPECT_EQ(RemovedFrom(root, crontab, jobs[i].first), rest) << jobs[i].first;
  }
}

// A line that a build before commands were escaped wrote for "a%b", its
// bare "%" kept, beside the line written now for "a\%b": two jobs, each
// found, rewritten and removed by its own text.
TEST(OlderBarePercent, StaysBesideTheEscapedText) {
  const std::string bare = JobLine(4, 0, "a%b");
  ApplianceRoot root;
  PrepareCron(root, kBefore + bare);
  ASSERT_EQ(SetEach(root, {R"(a\%b)"}), 0);
  const std::string escaped = JobLine(1, 1, R"(a\\\%b)");
  const std::string crontab = kBefore + bare + escaped;
  EXPECT_EQ(root.readFile("/etc/crontab"), crontab);
  EXPECT_EQ(GetEach(root, {"a%b", R"(a\%b)"}), "4 0 a%b\n" + Found(1, R"(a\%b)"));
  EXPECT_EQ(RemovedFrom(root, crontab, "a%b"), kBefore + escaped);
  EXPECT_EQ(RemovedFrom(root, crontab, R"(a\%b)"), kBefore + bare);
  root.writeFile("/etc/crontab", crontab);
  ASSERT_EQ(SetEach(root, {"a%b"}), 0);
  EXPECT_EQ(root.readFile("/etc/crontab"), kBefore + JobLine(1, 1, R"(a\%b)") + escaped);
}

}  // namespace
