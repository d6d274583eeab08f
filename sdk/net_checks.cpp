/*
 * Checks interface names, 16-byte record name fields and MTU texts.
 */
#include <cstring>

#include "net_checks.h"

bool VELTINetIsInterfaceName(const char *name) {
  if (name == nullptr) return false;
  size_t length = std::strlen(name);
  if (length == 0 || length > 15 || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  for (const char *c = name; *c != '\0'; ++c) {
    bool allowed = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_' ||
                   *c == '.' || *c == '-';
    if (!allowed) return false;
  }
  return true;
}

bool VELTINetIsNameField(const char *field) {
  // memchr looks at no more than 16 bytes, so a field without a NUL is refused before strlen reads
  // it.
  return field != nullptr && std::memchr(field, '\0', 16) != nullptr && VELTINetIsInterfaceName(field);
}

bool VELTINetMtuParse(const char *text, int *mtu) {
  if (text == nullptr) return false;
  size_t length = std::strlen(text);
  // At most five digits keeps value under 100000, so the sum cannot overflow; "65536" parses and
  // is then refused.
  if (length == 0 || length > 5) return false;
  int value = 0;
  for (const char *c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + (*c - '0');
  }
  if (value < 68 || value > 65535) return false;
  *mtu = value;
  return true;
}
