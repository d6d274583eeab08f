#include <syslog.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "user_store_internal.h"
#include "vlib/error.h"

int UserDBGetLineBuild(VELTBDB *store, const char *file, const char *separators) {
  if (store == nullptr || file == nullptr || separators == nullptr || separators[0] == '\0') {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, __FILE_NAME__, __LINE__);
    return -1;
  }
  FILE *stream = fopen(file, "re");
  if (stream == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, __FILE_NAME__, __LINE__);
    return -1;
  }
  char *line = nullptr;
  size_t capacity = 0;
  int result = 0;
  for (int number = 1; result == 0 && getline(&line, &capacity, stream) >= 0; ++number) {
    line[strcspn(line, "\n")] = '\0';
    std::string name;
    if (line[0] == '#') continue;
    // The line number only: shadow and Samba lines hold password hashes.
    if (UserLineKeyText(line, separators, &name) == 0) {
      syslog(LOG_ERR, "%s:%d %s format error, line %d", __FILE_NAME__, __LINE__, file, number);
      continue;
    }
    char key[VELT_USER_KEY_MAX];
    int keyLength = UserKeyFromName(name.c_str(), key);
    if (keyLength < 0) {
      if (VLIBErrGet() != VLIB_ERR_BAD_USER_NAME) result = -1;
      syslog(LOG_WARNING, "%s:%d %s line %d skipped: its name does not fit a key", __FILE_NAME__, __LINE__, file,
             number);
      continue;
    }
    if (VELTBDbSet(store, key, keyLength + 1, line, static_cast<int>(strlen(line)) + 1) != 0) result = -1;
  }
  if (result == 0 && !feof(stream)) {
    syslog(LOG_ERR, "%s:%d Fail to read the end of the file. errno=%d/%m", __FILE_NAME__, __LINE__, errno);
    VLIBErrSet(VLIB_ERR_READ, __FILE_NAME__, __LINE__);
    result = -1;
  }
  free(line);
  fclose(stream);
  return result;
}
