/*
 * Counts the section headers of a configuration file line by line, so readers can size their
 * arrays. A file that can't be stat'ed counts as 0, while an open or read failure returns -1.
 */
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "velt/backup.h"
#include "vlib/error.h"
#include "vlib/section.h"

constexpr const char *kSource = "backup_conf_section_count";

int VELTBackupConfSectionCount(const char *path) {
  if (path == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  struct stat status {};
  // Any stat failure, not only a missing file, counts as zero sections.
  if (stat(path, &status) != 0) return 0;
  std::FILE *input = std::fopen(path, "re");
  if (input == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  char *line = nullptr;
  size_t capacity = 0;
  int count = 0;
  for (ssize_t length; (length = getline(&line, &capacity, input)) >= 0;)
    count += VLIBFileIsSection(line, static_cast<size_t>(length)) == 1 ? 1 : 0;
  bool failed = std::ferror(input) != 0;
  std::free(line);
  std::fclose(input);
  if (failed) {
    VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
    return -1;
  }
  return count;
}
