// The one narrow layer through which the SDK and the updater reach the flash:
// the MTD character devices "/dev/mtd0" to "/dev/mtd7" and the two system
// calls of the appliance's kernel. Two backends implement it, chosen when
// linking: the real devices (library flash_device) and a file-backed
// simulator for tests and the demo (library flash_sim).
//
// The functions behave like the system calls they stand for: they return -1
// (or a null pointer) and set errno on failure. Paths that are not MTD
// devices, and descriptors that do not belong to one, pass straight through
// to the system, so a copy between an image file and a device can use the
// same calls on both sides.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include "flash/mtd_requests.h"

// open(2), read(2), write(2), lseek(2) with 64-bit offsets, close(2).
int FlashOpen(const char *path, int flags, mode_t mode = 0);
ssize_t FlashRead(int fd, void *buffer, size_t length);
ssize_t FlashWrite(int fd, const void *buffer, size_t length);
int64_t FlashSeek(int fd, int64_t offset, int whence);
int FlashClose(int fd);
// Writes all length bytes, going on after short writes and interruptions.
// false when a write fails or makes no progress (errno tells why).
bool FlashWriteAll(int fd, const void *buffer, size_t length);

// ioctl(2) with a pointer argument (a record of the request), and with a
// plain value argument (MTD_VENDOR_FORMAT_CHIP).
int FlashIoctl(int fd, uint32_t request, void *argument);
int FlashIoctlValue(int fd, uint32_t request, unsigned long value);

// System call 401: fills *flags with the flash flags (kFlashKindMSys).
// Returns 0, or -1 with errno (ENOSYS on a kernel without the call).
int FlashQueryKind(uint32_t *flags);
// System call 405: allocate (1) or free (0) the flash driver's buffer.
// Returns 0, or -1 with errno.
int FlashDriverBuffer(int allocate);
