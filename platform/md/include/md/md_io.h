// The one narrow layer through which the SDK reaches the md RAID driver: the
// block devices "/dev/md%d" and their three requests (md/md_requests.h). Two
// backends implement it, chosen when linking: the real devices (library
// md_device) and a simulator of arrays for tests (library md_sim).
//
// The functions behave like the system calls they stand for: -1 and errno on
// failure.
#pragma once

#include <cstdint>

#include "md/md_requests.h"

// open(2) of an md device, ioctl(2) with a record argument, close(2).
int MdOpen(const char *path, int flags);
int MdIoctl(int fd, uint32_t request, void *argument);
int MdClose(int fd);
