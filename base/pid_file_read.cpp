/*
 * Reads the leading number of a pid file.
 */
#include <cstdio>

#include "vlib/proc.h"

int VELTPidFileRead(const char *path) {
  if (path == nullptr) return -1;
  // The "e" opens the file with close-on-exec.
  std::FILE *file = std::fopen(path, "re");
  if (file == nullptr) return -1;
  unsigned pid = 0;
  // A failed scan resets pid, so a file without a leading number gives 0.
  if (std::fscanf(file, "%u\n", &pid) != 1) pid = 0;
  std::fclose(file);
  return static_cast<int>(pid);
}
