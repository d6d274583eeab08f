#include <syslog.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config_steps.h"
#include "velt/account.h"
#include "velt/user.h"
#include "vlib/error.h"
#include "vlib/rewrite.h"

namespace {

constexpr int kAdminUid = 1024;
constexpr int kGuestUid = 1025;

// One passwd line for the new build, or false when the line cannot be read
// as a passwd entry (the rewrite is then abandoned: nothing is lost).
// Domain accounts ('\' in the name) are dropped (*keep false); admin and
// the users (not guest) get their home folder.
bool ConvertLine(const std::string &line, std::string &converted, bool &keep) {
  std::string fields[7];
  size_t start = 0;
  for (int i = 0; i < 7; ++i) {
    size_t colon = i < 6 ? line.find(':', start) : line.size();
    if (colon == std::string::npos) return false;
    fields[i] = line.substr(start, colon - start);
    start = colon + 1;
  }
  if (fields[6].find(':') != std::string::npos || fields[0].empty()) return false;
  char *end = nullptr;
  long uid = std::strtol(fields[2].c_str(), &end, 10);
  if (fields[2].empty() || *end != '\0') return false;
  keep = fields[0].find('\\') == std::string::npos;
  if (!keep) return true;
  if (uid == kAdminUid || uid > kGuestUid) fields[5] = std::string(VELT_HOMES_FOLDER) + "/" + fields[0];
  converted.clear();
  for (int i = 0; i < 7; ++i) converted += (i > 0 ? ":" : "") + fields[i];
  converted += "\n";
  return true;
}

}  // namespace

void UPDTRewritePasswdHomes(void) {
  VLIBIRewriteRequest request{.path = VELT_PASSWD_FILE};
  request.setOwnerAndMode = true;
  request.uid = 0;
  request.gid = 0;
  request.mode = 0644;
  int rewritten = VLIBIRewriteFile(request, [](std::FILE *input, VLIBIRewriteOutput &output) {
    char *line = nullptr;
    size_t capacity = 0;
    bool sound = true;
    ssize_t length;
    while (sound && (length = getline(&line, &capacity, input)) >= 0) {
      std::string text(line, length);
      if (!text.empty() && text.back() == '\n') text.pop_back();
      std::string converted;
      bool keep = true;
      sound = ConvertLine(text, converted, keep);
      if (!sound) syslog(LOG_ERR, "%s:%d unreadable passwd entry", "updater", __LINE__);
      if (sound && keep) sound = output.write(converted);
    }
    std::free(line);
    if (sound && !std::ferror(input)) return 1;
    VLIBErrSet(VLIB_ERR_READ, "passwd_homes", __LINE__);
    return -1;
  });
  if (rewritten < 0) syslog(LOG_ERR, "%s(%d) Rewrite /etc/passwd user home failed.", "updater", __LINE__);
}
