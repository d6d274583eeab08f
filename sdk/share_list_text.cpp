#include <strings.h>

#include <cstring>

#include "share_internal.h"
#include "vlib/str.h"

std::string ShareListFromConf(const char *value) {
  std::string list;
  if (value == nullptr) return list;
  std::string text = value;
  for (char *rest = text.data(); rest != nullptr;) {
    char *entry = strsep(&rest, ",");
    VLIBStrTrimSpace(entry, nullptr);
    if (entry[0] == '\0' || strcasecmp(entry, "nobody") == 0) continue;
    if (!list.empty()) list += ',';
    list += entry;
  }
  return list;
}

std::string ShareListToConf(const char *list) {
  std::string text;
  if (list == nullptr) return text;
  std::string copy = list;
  for (char *rest = copy.data(); rest != nullptr;) {
    const char *entry = strsep(&rest, ",");
    if (entry[0] == '\0') continue;
    if (!text.empty()) text += ',';
    // Quoted too when it is itself enclosed in quotes, which a read takes off.
    size_t length = strlen(entry);
    bool quote = strpbrk(entry, " \t") != nullptr || (length >= 2 && entry[0] == '"' && entry[length - 1] == '"');
    text += quote ? "\"" + std::string(entry) + "\"" : std::string(entry);
  }
  return text;
}
