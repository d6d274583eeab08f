/*
 * Stores a list under "#" plus its lower-cased name. It packs the list into an image, writes the
 * image with VELTBDbSet and frees it. Each failure is logged with the error code and section name.
 */
#include <syslog.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "velt/bdb.h"
#include "vlib/error.h"
#include "vlib/szlist.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTListDBSet(VELTBDB *handle, const char *name, const VLIBSZLIST *list) {
  if (handle == nullptr || name == nullptr || name[0] == '\0' || list == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // "#" keeps the image single under its key; only ASCII letters fold.
  std::string key = "#";
  // For example, "Global" becomes the key "#global"; bytes outside A–Z pass unchanged.
  for (const char *c = name; *c != '\0'; ++c) key += (*c >= 'A' && *c <= 'Z') ? static_cast<char>(*c + 32) : *c;
  void *image = VELTListDBPack(list, list->size);
  if (image == nullptr) {
    syslog(LOG_ERR, "%s (%d): errno=%d, VELTListDBPack() failed, section[%s]\n", kSource, __LINE__, VLIBErrGet(), name);
    return -1;
  }
  // The key length counts its NUL; the value is the list's whole size, and any nonzero result is a
  // failure.
  int stored = VELTBDbSet(handle, key.c_str(), static_cast<int>(key.size()) + 1, image, list->size);
  free(image);
  if (stored != 0) {
    syslog(LOG_ERR, "%s (%d): errno=%d, VELTBDbSet() failed, section[%s]\n", kSource, __LINE__, VLIBErrGet(), name);
    return -1;
  }
  return 0;
}
