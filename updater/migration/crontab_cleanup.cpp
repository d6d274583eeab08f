#include <regex.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "config_steps.h"
#include "velt/schedule.h"
#include "vlib/rewrite.h"

namespace {

// The jobs of old builds, as grep's basic expressions: the database vacuum
// and the removal of the HTML logs.
constexpr const char *kOldJobs[] = {"vacuumdb", "/bin/rm -f /var/log/\\*.html"};

class OldJobs {
 public:
  OldJobs() {
    for (int i = 0; i < 2; ++i) compiled_[i] = regcomp(&expressions_[i], kOldJobs[i], REG_NOSUB) == 0;
  }
  ~OldJobs() {
    for (int i = 0; i < 2; ++i)
      if (compiled_[i]) regfree(&expressions_[i]);
  }
  OldJobs(const OldJobs &) = delete;
  OldJobs &operator=(const OldJobs &) = delete;

  bool ready() const { return compiled_[0] && compiled_[1]; }
  bool matches(const char *line) const {
    for (const regex_t &expression : expressions_)
      if (regexec(&expression, line, 0, nullptr, 0) == 0) return true;
    return false;
  }

 private:
  regex_t expressions_[2];
  bool compiled_[2] = {false, false};
};

}  // namespace

// The crontab is filtered in place, whole: a failed read or write leaves it
// as it was.
void UPDTCleanCrontab(void) {
  if (access(VELT_CRONTAB, F_OK) != 0 && errno == ENOENT) return;
  OldJobs oldJobs;
  if (!oldJobs.ready()) {
    syslog(LOG_ERR, "%s(%d) Failed to remove vacuumdb from crontab.", "updater", __LINE__);
    return;
  }
  int dropped = VLIBIRewriteFile({.path = VELT_CRONTAB}, [&oldJobs](std::FILE *input, VLIBIRewriteOutput &output) {
    char *line = nullptr;
    size_t capacity = 0;
    int count = 0;
    bool written = true;
    while (written && getline(&line, &capacity, input) >= 0) {
      if (oldJobs.matches(line))
        ++count;
      else
        written = output.write(line);
    }
    std::free(line);
    return written && !std::ferror(input) ? count : -1;
  });
  if (dropped < 0) syslog(LOG_ERR, "%s(%d) Failed to remove vacuumdb from crontab.", "updater", __LINE__);
}
