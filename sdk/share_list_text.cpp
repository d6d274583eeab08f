/*
 * Reads and writes Samba's name lists and converts them to and from the store's form. The store
 * joins entries with plain commas, and entries written back to the configuration are quoted where
 * needed.
 */
#include <strings.h>

#include <cstring>

#include "group_store_internal.h"
#include "share_internal.h"

namespace {

// What parts two entries of a name list for Samba.
constexpr const char kSeparators[] = " \t,;\r\n";

// The NUL test is needed because strchr finds the terminator of kSeparators when asked for '\0'.
bool IsSeparator(char c) { return c != '\0' && strchr(kSeparators, c) != nullptr; }

}  // namespace

bool ShareKeyIsNameList(const std::string &key) {
  return key == "invalid users" || key == "valid users" || key == "write list" || key == "read list";
}

std::vector<std::string> ShareNameListRead(const std::string &value) {
  std::vector<std::string> entries;
  size_t at = 0;
  while ((at = value.find_first_not_of(kSeparators, at)) != std::string::npos) {
    std::string entry;
    // A quote toggles quoting and is dropped, so `"a b",c` reads as "a b" and then "c". An
    // unpaired quote runs to the end of the value.
    for (bool quoted = false; at < value.size() && (quoted || !IsSeparator(value[at])); ++at) {
      if (value[at] == '"')
        quoted = !quoted;
      else
        entry += value[at];
    }
    // An entry made only of quotes, such as `""`, is pushed as an empty entry.
    entries.push_back(entry);
  }
  return entries;
}

std::string ShareNameListWrite(const std::vector<std::string> &entries) {
  std::string text;
  for (const std::string &entry : entries) {
    std::string name;
    for (char c : entry)
      if (c != '"') name += c;
    if (name.empty()) continue;
    if (!text.empty()) text += ',';
    // An entry such as "my team" is written as "\"my team\"".
    text += name.find_first_of(kSeparators) != std::string::npos ? "\"" + name + "\"" : name;
  }
  return text;
}

std::string ShareListFromConf(const char *value) {
  std::string list;
  if (value == nullptr) return list;
  for (const std::string &entry : ShareNameListRead(value)) {
    // A comma (quoted) names no account and would part the stored entry.
    if (entry.empty() || strcasecmp(entry.c_str(), "nobody") == 0 || entry.find(',') != std::string::npos) continue;
    if (!list.empty()) list += ',';
    list += entry;
  }
  return list;
}

std::string ShareListToConf(const char *list) {
  return list == nullptr ? "" : ShareNameListWrite(GroupSplit(list, ','));
}
