/*
 * Compares a key's value in a file with an expected text, ignoring ASCII case: 1 when they match,
 * 0 when they differ or on any failure, and absentResult when the key has no value.
 */
#include <syslog.h>

#include <string_view>

#include "vlib/error.h"
#include "vlib/file.h"

constexpr const char *kSource = "file_check_key_value";

namespace {

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

int VLIBFileCheckKeyValue(const char *file, const char *key, const char *expected, int absentResult) {
  if (file == nullptr || key == nullptr || expected == nullptr) return 0;
  // A value longer than 511 characters fails the lookup and so gives 0.
  char value[512];
  int result = VLIBFileGetKeyValue(file, key, value, sizeof value, 0);
  if (result < 0) {
    syslog(LOG_ERR, "%s:%d VLIBFileGetKeyValue(%s) failed, velterr=0x%04X", kSource, __LINE__, key, VLIBErrGet());
    return 0;
  }
  if (result == 0) return absentResult;
  return EqualIgnoringAsciiCase(value, expected) ? 1 : 0;
}
