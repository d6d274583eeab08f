/*
 * Scans the system crontab line by line and stops at the first line ScheduleIIsJobLine accepts for
 * the command. Returns 1 with that line, 0 with a not-found code, or -1 on an open or read error.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "schedule_internal.h"
#include "velt/schedule.h"
#include "vlib/error.h"

constexpr const char *kSource = "schedule_find_job_line";

int ScheduleIFindJobLine(const char *command, std::string *line) {
  // The "e" in the mode opens the file close-on-exec.
  std::FILE *crontab = std::fopen(VELT_CRONTAB, "re");
  if (crontab == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  char *text = nullptr;
  size_t capacity = 0;
  int found = 0;
  // getline grows text as needed, so a line of any length is read whole.
  for (ssize_t length; found == 0 && (length = getline(&text, &capacity, crontab)) >= 0;) {
    std::string_view read(text, static_cast<size_t>(length));
    // A final line without a newline is kept as it is.
    if (read.ends_with('\n')) read.remove_suffix(1);
    if (ScheduleIIsJobLine(read, command)) {
      line->assign(read);
      found = 1;
    }
  }
  // ferror separates a read error from end of file; a read error still gives -1 even after a
  // match.
  bool failed = std::ferror(crontab) != 0;
  std::free(text);
  std::fclose(crontab);
  if (failed) {
    VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
    return -1;
  }
  if (found == 0) VLIBErrSet(VLIB_ERR_NOT_FOUND, kSource, __LINE__);
  return found;
}
