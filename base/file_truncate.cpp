/*
 * Empties or creates a file and syncs it; a null path or a failed open returns 0.
 */
#include "vlib/error.h"

#include <unistd.h>
#include <cstdio>

int VLIBFileTruncate(const char *path) {
  if (path == nullptr) return 0;
  std::FILE *file = std::fopen(path, "we");
  if (file == nullptr) return 0;
  std::fflush(file);
  fsync(fileno(file));
  return std::fclose(file);
}
