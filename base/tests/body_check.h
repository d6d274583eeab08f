// For test bodies that run in a child process (a forked child or a body in
// the appliance root): a failed check ends the body with its line as the
// exit status, which the test then reports.
#pragma once

#define CHECK(condition)               \
  do {                                 \
    if (!(condition)) return __LINE__; \
  } while (0)
