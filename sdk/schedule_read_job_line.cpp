#include <strings.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "schedule_internal.h"

namespace {

constexpr std::string_view kBlanks = " \t";

// The time words cron knows, with the five fields each stands for as this
// library's schedules read them (an hour range for "every hour"); nullptr
// where a schedule has no such time.
struct TimeWord {
  std::string_view word;
  const char *times;
};
constexpr TimeWord kTimeWords[] = {
    {"@reboot", nullptr},     {"@yearly", nullptr},    {"@annually", nullptr},     {"@monthly", nullptr},
    {"@weekly", "0 0 * * 0"}, {"@daily", "0 0 * * *"}, {"@midnight", "0 0 * * *"}, {"@hourly", "0 0-23/1 * * *"},
};

constexpr const char *kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",  "jul",
                                   "aug", "sep", "oct", "nov", "dec", nullptr};
constexpr const char *kWeekdays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat", nullptr};
// The names each time field may use in place of numbers.
constexpr const char *const *kFieldNames[5] = {nullptr, nullptr, nullptr, kMonths, kWeekdays};

// Splits off the next field: fields part at any run of blanks and tabs.
std::string_view NextField(std::string_view &rest) {
  size_t start = std::min(rest.find_first_not_of(kBlanks), rest.size());
  rest.remove_prefix(start);
  size_t end = std::min(rest.find_first_of(kBlanks), rest.size());
  std::string_view field = rest.substr(0, end);
  rest.remove_prefix(end);
  return field;
}

bool IsName(std::string_view token, const char *const *names) {
  for (; names != nullptr && *names != nullptr; ++names)
    if (token.size() == 3 && strncasecmp(token.data(), *names, 3) == 0) return true;
  return false;
}

// A time field is lists, ranges and steps of numbers and "*"; cron reads a
// run of letters and digits as one number, or as a name where the field
// has names.
bool IsTimeField(std::string_view field, const char *const *names) {
  if (field.empty()) return false;
  while (!field.empty()) {
    size_t end = std::min(field.find_first_of("*,-/"), field.size());
    std::string_view token = field.substr(0, end);
    bool digits = std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits && !IsName(token, names)) return false;
    field.remove_prefix(end == field.size() ? end : end + 1);
  }
  return true;
}

// Fills the time fields of job from "@word"; false for a word cron does
// not know.
bool ReadTimeWord(std::string_view word, ScheduleIJobLine &job) {
  const TimeWord *known = std::find_if(std::begin(kTimeWords), std::end(kTimeWords),
                                       [word](const TimeWord &entry) { return entry.word == word; });
  if (known == std::end(kTimeWords)) return false;
  std::string_view times = known->times != nullptr ? known->times : "";
  for (std::string_view &field : job.times) field = NextField(times);
  return true;
}

}  // namespace

std::optional<ScheduleIJobLine> ScheduleIReadJobLine(std::string_view line) {
  if (ScheduleIIsEnvironmentLine(line)) return std::nullopt;
  ScheduleIJobLine job;
  std::string_view rest = line;
  std::string_view first = NextField(rest);
  if (first.empty() || first.starts_with('#')) return std::nullopt;
  if (first.starts_with('@')) {
    if (!ReadTimeWord(first, job)) return std::nullopt;
  } else {
    job.times[0] = first;
    for (int field = 1; field < 5; ++field) job.times[field] = NextField(rest);
    for (int field = 0; field < 5; ++field)
      if (!IsTimeField(job.times[field], kFieldNames[field])) return std::nullopt;
  }
  job.user = NextField(rest);
  rest.remove_prefix(std::min(rest.find_first_not_of(kBlanks), rest.size()));
  if (job.user.empty() || rest.empty()) return std::nullopt;
  job.command = rest;
  return job;
}

std::string_view ScheduleICommandField(std::string_view line) {
  std::optional<ScheduleIJobLine> job = ScheduleIReadJobLine(line);
  return job ? job->command : std::string_view();
}

namespace {

// Whether field is command, or command followed by a blank and the job's
// arguments: "/usr/bin/x" names neither "/usr/bin/x2" nor a job that only
// mentions it later.
bool IsCommandOf(std::string_view field, std::string_view command) {
  if (command.empty() || !field.starts_with(command)) return false;
  return field.size() == command.size() || field[command.size()] == ' ' || field[command.size()] == '\t';
}

}  // namespace

bool ScheduleIIsJobLine(std::string_view line, std::string_view command) {
  command.remove_prefix(std::min(command.find_first_not_of(kBlanks), command.size()));
  std::string_view field = ScheduleICommandField(line);
  std::string cronReads = ScheduleIUnescapeCommand(field);
  if (IsCommandOf(cronReads, command)) return true;
  // The field as it stands names a job too only where this library would
  // not have written it: a field written for one command would otherwise
  // also be the line of the text equal to the field, which has a line of its
  // own.
  return ScheduleIEscapeCommand(cronReads) != field && IsCommandOf(field, command);
}
