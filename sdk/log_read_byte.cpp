/*
 * Reads exactly count bytes at fd's position, looping over short reads; -1 on error or end.
 */
#include <unistd.h>

#include "velt/log.h"

int LogReadByte(int fd, void *buffer, int count) {
  char *next = static_cast<char *>(buffer);
  for (int left = count; left > 0;) {
    ssize_t got = read(fd, next, left);
    if (got <= 0) return -1;
    next += got;
    left -= static_cast<int>(got);
  }
  return 0;
}
