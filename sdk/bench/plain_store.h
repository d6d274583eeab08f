// The steps of the account stores done directly, for the benchmarks' floors
// that do a call's own work without the store layer: Berkeley DB gets and
// puts through the handle, names upper-cased as the stores key them, text
// split as the files hold it.
#pragma once

#include <db_185.h>

#include <string>
#include <vector>

#include "velt/bdb.h"
#include "velt/group.h"
#include "vlib/unicode.h"

// The upper-cased name with its NUL, as a store key ("" when it fails).
inline std::string PlainKey(const std::string &name) {
  char key[VELT_VALID_USER_KEY_MAX];
  int length = VLIBUnicodeUTF8StrUpper(name.c_str(), key, sizeof key);
  return length < 0 || length >= static_cast<int>(sizeof key) ? std::string() : std::string(key, length + 1);
}

// The value of key as text, or nullptr when it is not stored.
inline const char *PlainGet(VELTBDB *store, const std::string &key) {
  DBT k{const_cast<char *>(key.data()), key.size()}, v{};
  return store->db->get(store->db, &k, &v, 0) == 0 ? static_cast<const char *>(v.data) : nullptr;
}

inline void PlainPut(VELTBDB *store, const std::string &key, const std::string &value) {
  DBT k{const_cast<char *>(key.data()), key.size()}, v{const_cast<char *>(value.data()), value.size()};
  store->db->put(store->db, &k, &v, 0);
}

inline void PlainPutInt(VELTBDB *store, const std::string &key, int value) {
  PlainPut(store, key, std::string(reinterpret_cast<const char *>(&value), sizeof value));
}

// The pieces of text between separators.
inline std::vector<std::string> PlainSplit(const std::string &text, char separator) {
  std::vector<std::string> pieces;
  for (size_t start = 0;;) {
    size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return pieces;
    start = end + 1;
  }
}

// The text of a store value up to its first ":" (the stored spelling).
inline std::string PlainStoredName(const char *value) {
  std::string text(value);
  return text.substr(0, text.find(':'));
}
