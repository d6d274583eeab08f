#include "velt/group.h"
#include "vlib/unicode.h"

int VELTGroupNameIsValid(const char *name) {
  if (name == nullptr || name[0] == '\0' || name[0] == '-' || name[0] == ' ') return 0;
  for (const char *c = name; *c != '\0'; ++c) {
    auto byte = static_cast<unsigned char>(*c);
    bool allowed = byte >= 0x80 || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                   (byte >= '0' && byte <= '9') || byte == ' ' || byte == '.' || byte == '-' || byte == '_';
    if (!allowed) return 0;
    if (c[1] == '\0' && byte == ' ') return 0;
  }
  int characters = VLIBUnicodeUTF8StrCountChar(name);
  return characters >= 1 && characters <= VELT_GROUP_NAME_MAX_CHARACTERS ? 1 : 0;
}
