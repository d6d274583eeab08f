/*
 * Rewrites account text files line by line and splits and joins their colon-separated fields.
 * AccountRenameRewriteLines hands each line, without its break, to a caller's edit and writes it
 * back through the library rewrite, counting the edits. The field helpers let an edit split a
 * line, change one field and join it again.
 */
#include "account_rename_files.h"

#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "vlib/error.h"
#include "vlib/rewrite.h"

constexpr const char *kSource = __FILE_NAME__;

int AccountRenameRewriteLines(const char *path, const std::function<bool(std::string &line)> &change) {
  // Only a missing file is skipped; any other access failure goes on to the rewrite.
  if (access(path, F_OK) != 0 && errno == ENOENT) return 0;
  VLIBIRewriteRequest request;
  request.path = path;
  int result = VLIBIRewriteFile(request, [&change](std::FILE *input, VLIBIRewriteOutput &output) {
    int changed = 0;
    char *line = nullptr;
    size_t capacity = 0;
    ssize_t length;
    while (changed >= 0 && (length = getline(&line, &capacity, input)) > 0) {
      std::string text(line, static_cast<size_t>(length));
      // A last line with no break is written back without one.
      bool ended = text.back() == '\n';
      if (ended) text.pop_back();
      if (change(text)) ++changed;
      // Any failed write sets -1, which ends the loop.
      if (!output.write(text) || (ended && !output.write("\n"))) changed = -1;
    }
    free(line);
    // getline returns -1 at both end of file and error, so ferror tells them apart.
    if (changed >= 0 && std::ferror(input)) {
      VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
      changed = -1;
    }
    return changed;
  });
  if (result >= 0) return 0;
  syslog(LOG_ERR, "%s:%d %s cannot be rewritten. velterr=0x%04X", kSource, __LINE__, path, VLIBErrGet());
  return -1;
}

std::vector<std::string> AccountRenameFields(const std::string &line, char separator) {
  std::vector<std::string> fields;
  for (size_t start = 0;;) {
    size_t end = line.find(separator, start);
    // When no separator is left, end is npos and substr takes the rest: "a::b" gives "a", "", "b",
    // and an empty line gives one empty field.
    fields.push_back(line.substr(start, end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

std::string AccountRenameJoin(const std::vector<std::string> &fields) {
  std::string line;
  // Fields are always joined with ":", whatever separator was used to split them.
  for (size_t i = 0; i < fields.size(); ++i) line += (i > 0 ? ":" : "") + fields[i];
  return line;
}
