/*
 * Holds the probe's shared output helpers. ProbeWriteText replaces a file's text and sets its
 * mode. ProbePrintStore walks a store with its cursor and prints each lasting record as hex,
 * leaving out the meta keys listed in IsVolatileMeta.
 */
#include "probe_output.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool ProbeWriteText(const char *path, const std::string &text, mode_t mode) {
  FILE *file = fopen(path, "w");
  if (file == nullptr) return false;
  bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
  // The file is closed even when the write fell short. chmod runs after closing because fopen
  // leaves the mode of an existing file unchanged. Any failing step gives false.
  return fclose(file) == 0 && written && chmod(path, mode) == 0;
}

namespace {

void PrintHex(const void *data, int size) {
  for (int i = 0; i < size; ++i) printf("%02x", static_cast<const unsigned char *>(data)[i]);
}

bool IsVolatileMeta(const std::string &key) {
  return key == "#VELT@SYNC@TIME" || key == "#VELT@SYNC@FILE" || key == "#VELT@EXPIRE@TIME";
}

}  // namespace

void ProbePrintStore(const char *label, VELTBDB *store) {
  void *key = nullptr, *value = nullptr;
  int keySize = 0, valueSize = 0;
  VELTBDbCursorSetType(store, VELT_BDB_FIRST);
  while (VELTBDbCursorGet(store, 0, &key, &keySize, &value, &valueSize) == 0) {
    // The cursor type is switched to NEXT only after the first get, so the first call reads the
    // first record and every later call advances. The key and value buffers are freed once, after
    // the loop.
    VELTBDbCursorSetType(store, VELT_BDB_NEXT);
    if (IsVolatileMeta(std::string(static_cast<char *>(key), static_cast<size_t>(keySize)))) continue;
    printf("%s ", label);
    PrintHex(key, keySize);
    putchar(' ');
    PrintHex(value, valueSize);
    putchar('\n');
  }
  free(key);
  free(value);
}
