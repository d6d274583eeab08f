#include <strings.h>

#include <cstring>

#include "velt/share.h"

// "usbshare" in any case followed by nothing or decimal digits, or exactly
// "usbbackup".
int ShareIsUsbShare(const char *name) {
  if (name == nullptr) return 0;
  if (strcmp(name, "usbbackup") == 0) return 1;
  if (strncasecmp(name, "usbshare", 8) != 0) return 0;
  for (const char *c = name + 8; *c != '\0'; ++c)
    if (*c < '0' || *c > '9') return 0;
  return 1;
}
