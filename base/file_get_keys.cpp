/*
 * Collects key and value pairs from a file into an existing hash, splitting each non-comment line
 * at the first separator after its key. With a non-empty wanted list, only listed keys are stored,
 * each from its first line, and reading stops once all are found; without one, every key line is
 * passed to the hash. Returns what VLIBSzHashEnumKey gives for the whole hash, or -1 with an
 * error.
 */
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_set>

#include "key_line.h"
#include "line_reader.h"
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/szhash.h"
#include "vlib/szlist.h"

constexpr const char *kSource = "file_get_keys";

namespace {

struct Pair {
  std::string key;
  std::string value;
};

// Splits line at the separator that ends its first non-empty piece; false
// when no separator follows that piece or the key is blank.
bool SplitAtSeparator(std::string_view line, std::string_view separators, Pair &pair) {
  // Leading separators are skipped: with separators "=" the line "=a=b" finds the key start at 1
  // and the separator at 2, giving key a and value b.
  size_t keyStart = line.find_first_not_of(separators);
  if (keyStart == std::string_view::npos) return false;
  size_t keyEnd = line.find_first_of(separators, keyStart);
  if (keyEnd == std::string_view::npos) return false;
  std::string_view key = VLIBITrimValue(line.substr(keyStart, keyEnd - keyStart));
  if (key.empty()) return false;
  pair.key = key;
  pair.value = VLIBITrimValue(line.substr(keyEnd + 1));
  return true;
}

}  // namespace

int VLIBFileGetKeys(const char *file, const VLIBSZLIST *wanted, VLIBSZHASH **hash, const char *separators) {
  if (file == nullptr || hash == nullptr || *hash == nullptr || separators == nullptr || *separators == '\0') {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // Keys still wanted; every key when there is no list.
  std::unordered_set<std::string> missing;
  for (int i = 0; wanted != nullptr && i < wanted->count; ++i) missing.insert(SzVLIBSzListGet(wanted, i));
  // An empty wanted list behaves like no list at all.
  bool onlyWanted = !missing.empty();

  std::FILE *input = std::fopen(file, "re");
  if (input == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  VLIBILineReader reader;
  Pair pair;
  bool setFailed = false;
  while (!setFailed && reader.next(input)) {
    if (VLIBIIsCommentLine(reader.line()) || !SplitAtSeparator(reader.line(), separators, pair)) continue;
    if (onlyWanted && missing.erase(pair.key) == 0) continue;  // not listed, or seen before
    setFailed = VLIBSzHashSetValue(hash, pair.key.c_str(), pair.value.c_str()) < 0;
    // Stopping here leaves the rest of the file unread once every listed key is stored.
    if (onlyWanted && missing.empty()) break;
  }
  bool readFailed = reader.failed();
  std::fclose(input);
  if (setFailed) return -1;
  if (readFailed) {
    VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
    return -1;
  }
  return VLIBSzHashEnumKey(*hash, nullptr);
}
