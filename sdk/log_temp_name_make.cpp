/*
 * Builds a per-process temporary name from path, the process id and a call counter, and returns -1
 * when the name is cut short.
 */
#include <unistd.h>

#include <cstdio>

#include "velt/log.h"

int LogTempNameMake(const char *path, char *buffer, int size) {
  static int counter = 0;
  int length = std::snprintf(buffer, size, "%s%d-%d", path, static_cast<int>(getpid()), counter++);
  return length < 0 || length >= size ? -1 : 0;
}
