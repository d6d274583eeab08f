#include <string_view>

#include "schedule_internal.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsQuote(char c) { return c == '\'' || c == '"'; }

}  // namespace

// cron tries every line that is not blank or a comment as a setting first,
// with this state machine, and reads it as a job only when that fails.
bool ScheduleIIsEnvironmentLine(std::string_view line) {
  enum class State { kNameStart, kName, kBeforeEquals, kAfterEquals, kValueStart, kValue, kAfterValue, kNot };
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos || line[start] == '#') return false;
  line.remove_prefix(start);
  State state = State::kNameStart;
  char quote = '\0';
  for (size_t at = 0; at < line.size() && state != State::kNot;) {
    char c = line[at];
    switch (state) {
      case State::kNameStart:
      case State::kValueStart:
        if (IsQuote(c)) quote = line[at++];
        state = state == State::kNameStart ? State::kName : State::kValue;
        break;
      case State::kName:
        if (quote != '\0') {
          if (c == quote) state = State::kBeforeEquals;
          if (c == '=') state = State::kNot;
          ++at;
        } else if (IsBlank(c)) {
          state = State::kBeforeEquals;
          ++at;
        } else if (c == '=') {
          state = State::kBeforeEquals;
        } else {
          ++at;
        }
        break;
      case State::kValue:
        if (quote != '\0' && c == quote) state = State::kAfterValue;
        ++at;
        break;
      case State::kBeforeEquals:
        if (c == '=') {
          state = State::kAfterEquals;
          quote = '\0';
        } else if (!IsBlank(c)) {
          state = State::kNot;
        }
        ++at;
        break;
      case State::kAfterEquals:
      case State::kAfterValue:
        if (!IsBlank(c))
          state = state == State::kAfterEquals ? State::kValueStart : State::kNot;
        else
          ++at;
        break;
      case State::kNot:
        break;
    }
  }
  // A value may be empty; a quoted one must be closed and end the line.
  return state == State::kAfterEquals || state == State::kAfterValue || (state == State::kValue && quote == '\0');
}
