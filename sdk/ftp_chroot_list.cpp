/*
 * Reads names from the FTP chroot list and rewrites the list through a temporary file in the same
 * folder. Each name from FtpIReadChrootName passes the caller's keep test before it is copied, and
 * append then adds lines. The new file replaces the list only when every step succeeded.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "ftp_internal.h"
#include "velt/ftp.h"
#include "vlib/error.h"

constexpr const char *kSource = "ftp_chroot_list";

int FtpIReadChrootName(std::FILE *input, std::string &name) {
  char *line = nullptr;
  size_t capacity = 0;
  for (ssize_t length; (length = getline(&line, &capacity, input)) >= 0;) {
    if (line[0] == '#' || line[0] == '\n') continue;
    // The last line may lack a line break, so only a present one is cut.
    if (line[length - 1] == '\n') --length;
    name.assign(line, static_cast<size_t>(length));
    std::free(line);
    return 1;
  }
  std::free(line);
  return std::ferror(input) != 0 ? -1 : 0;
}

int FtpIRewriteChrootList(std::FILE *input, const std::function<bool(const std::string &)> &keep,
                          const std::function<bool(std::FILE *)> &append) {
  mode_t mode = 0644;
  if (input != nullptr) {
    struct stat status {};
    if (fstat(fileno(input), &status) != 0) {
      VLIBErrSet(VLIB_ERR_STAT, kSource, __LINE__);
      return -1;
    }
    // Only the permission and special bits are carried over to the new file.
    mode = status.st_mode & 07777;
  }
  char temporary[] = "/usr/velt/etc/ftpchroot.conf.XXXXXX";
  int fd = mkostemp(temporary, O_CLOEXEC);
  std::FILE *output = fd < 0 ? nullptr : fdopen(fd, "w");
  if (output == nullptr) {
    if (fd >= 0) close(fd);
    if (fd >= 0) unlink(temporary);
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  int code = 0;
  std::string name;
  // The first error ends the copy. A null input skips the copy, so the new list holds only what
  // append writes.
  for (int got; code == 0 && input != nullptr && (got = FtpIReadChrootName(input, name)) != 0;) {
    if (got < 0)
      code = VLIB_ERR_READ;
    else if (keep(name) && std::fprintf(output, "%s\n", name.c_str()) < 0)
      code = VLIB_ERR_WRITE;
  }
  if (code == 0 && !append(output)) code = VLIB_ERR_WRITE;
  // Flushing and syncing before the rename means the list is never replaced by a partly written
  // file.
  if (code == 0 && (std::fflush(output) != 0 || fsync(fd) != 0 || fchmod(fd, mode) != 0)) code = VLIB_ERR_WRITE;
  if (std::fclose(output) != 0 && code == 0) code = VLIB_ERR_WRITE;
  if (code == 0 && rename(temporary, VELT_FTP_CHROOT_LIST) != 0) code = VLIB_ERR_RENAME;
  if (code != 0) {
    unlink(temporary);
    VLIBErrSet(code, kSource, __LINE__);
    return -1;
  }
  return 0;
}
