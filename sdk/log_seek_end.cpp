/*
 * Moves fd to the file's end and returns that size, or -1.
 */
#include <unistd.h>

#include "velt/log.h"

int64_t LogSeekEnd(int fd) { return lseek(fd, 0, SEEK_END); }
