// The real md devices: the calls go straight to the kernel.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "md/md_io.h"

int MdOpen(const char *path, int flags) { return open(path, flags | O_CLOEXEC); }

int MdIoctl(int fd, uint32_t request, void *argument) { return ioctl(fd, request, argument); }

int MdClose(int fd) { return close(fd); }
