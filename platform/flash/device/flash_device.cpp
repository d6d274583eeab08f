// The real backend: MTD character devices and the appliance kernel's own
// system calls. Linked only into the appliance's updater; on any other
// kernel the numbers 401 and 405 are other calls, so nothing else may link it.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "flash/flash_io.h"

int FlashOpen(const char *path, int flags, mode_t mode) { return open(path, flags | O_LARGEFILE, mode); }

ssize_t FlashRead(int fd, void *buffer, size_t length) { return read(fd, buffer, length); }

ssize_t FlashWrite(int fd, const void *buffer, size_t length) { return write(fd, buffer, length); }

int64_t FlashSeek(int fd, int64_t offset, int whence) { return lseek64(fd, offset, whence); }

int FlashClose(int fd) { return close(fd); }

int FlashIoctl(int fd, uint32_t request, void *argument) { return ioctl(fd, request, argument); }

int FlashIoctlValue(int fd, uint32_t request, unsigned long value) { return ioctl(fd, request, value); }

int FlashQueryKind(uint32_t *flags) { return static_cast<int>(syscall(kSyscallFlashKind, flags)); }

int FlashDriverBuffer(int allocate) { return static_cast<int>(syscall(kSyscallDriverBuffer, allocate)); }
