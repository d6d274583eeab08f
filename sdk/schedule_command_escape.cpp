#include <string>
#include <string_view>

#include "schedule_internal.h"

namespace {

// The bytes a backslash escapes for cron; before any other byte it stays.
bool IsEscaped(char c) { return c == '\\' || c == '%'; }

}  // namespace

std::string ScheduleIUnescapeCommand(std::string_view field) {
  std::string command;
  command.reserve(field.size());
  for (size_t at = 0; at < field.size(); ++at) {
    if (field[at] == '\\' && at + 1 < field.size() && IsEscaped(field[at + 1])) ++at;
    command += field[at];
  }
  return command;
}

std::string ScheduleIEscapeCommand(std::string_view command) {
  std::string field;
  field.reserve(command.size());
  for (size_t at = 0; at < command.size(); ++at) {
    // A backslash is doubled only where cron would read it as an escape, so
    // a command cron already ran as written keeps its line as it was.
    char c = command[at];
    if (c == '%' || (c == '\\' && at + 1 < command.size() && IsEscaped(command[at + 1]))) field += '\\';
    field += c;
  }
  return field;
}
