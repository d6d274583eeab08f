#include <syslog.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "schedule_internal.h"
#include "velt/schedule.h"
#include "vlib/error.h"
#include "vlib/proc.h"
#include "vlib/rewrite.h"

namespace {

constexpr const char *kSource = "crontab_update_crontab";

// A job named by blanks alone would have no command cron could run; one
// holding a line break is no line at all.
bool IsJobText(const char *text) {
  return text[std::strspn(text, " \t")] != '\0' && std::strpbrk(text, "\r\n") == nullptr;
}

// Copies the crontab with the job's first line replaced by line, or dropped
// when line is NULL; a job without a line gets line at the end. Lines of
// any length count. The count of lines changed (0: nothing to do), or -1.
int RewriteJob(std::FILE *input, VLIBIRewriteOutput &output, const char *command, const char *line, bool &found) {
  char *text = nullptr;
  size_t capacity = 0;
  bool written = true;
  for (ssize_t length; written && (length = getline(&text, &capacity, input)) >= 0;) {
    std::string_view read(text, static_cast<size_t>(length));
    std::string_view content = read.ends_with('\n') ? read.substr(0, read.size() - 1) : read;
    if (found || !ScheduleIIsJobLine(content, command)) {
      written = output.write(read);
      continue;
    }
    found = true;
    if (line != nullptr) written = output.write(std::string(line) + "\n");
  }
  std::free(text);
  if (std::ferror(input) != 0) {
    VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
    return -1;
  }
  if (written && !found && line != nullptr) written = output.endOpenLine() && output.write(std::string(line) + "\n");
  if (!written) return -1;
  return found || line != nullptr ? 1 : 0;
}

// The daemon's pid is passed to kill as one checked number: no shell reads
// the pid file's text.
void ReloadCron() {
  int pid = VELTPidFileRead(VELT_CROND_PID_FILE);
  std::string pidText = std::to_string(pid);
  if (pid <= 0 || VELTProcExec("/bin/kill", "-HUP", pidText.c_str()) != 0)
    syslog(LOG_ERR, "%s (%d) Failed to hup crond", kSource, __LINE__);
}

}  // namespace

int VELTCrontabUpdate(const char *command, const char *line) {
  if (command == nullptr || !IsJobText(command) || (line != nullptr && std::strpbrk(line, "\r\n") != nullptr)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // One rewrite finds the job by its command field and changes its line, so
  // no other job's line is touched.
  bool found = false;
  VLIBIRewriteRequest request{.path = VELT_CRONTAB, .createWhenMissing = true, .createMode = 0644};
  int changed = VLIBIRewriteFile(request, [&](std::FILE *input, VLIBIRewriteOutput &output) {
    if (input == nullptr) {
      // A missing crontab has no job to remove; setting a job makes it.
      if (line == nullptr) return 0;
      return output.write(std::string(line) + "\n") ? 1 : -1;
    }
    return RewriteJob(input, output, command, line, found);
  });
  if (changed < 0) {
    const char *what = line == nullptr ? "remove" : found ? "set" : "add";
    syslog(LOG_ERR, "%s (%d) Failed to %s line in crontab (0x%x)", kSource, __LINE__, what, VLIBErrGet());
    return -1;
  }
  ReloadCron();
  return 0;
}
