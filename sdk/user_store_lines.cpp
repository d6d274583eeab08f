/*
 * Turns user names and ids into store keys and reads fields out of the colon-separated lines of
 * account files. UserFileEachLine reads a file one line at a time, with the newline stripped, and
 * hands each line to a callback that can use the parsers here. The parsers return 0 for a line
 * that carries no entry and 1 when the wanted field was read. On a bad uid, UserPasswdLineParse
 * returns -1 with the library error set.
 */
#include <syslog.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "user_store_internal.h"
#include "vlib/error.h"
#include "vlib/unicode.h"

constexpr const char *kSource = __FILE_NAME__;

// Returns the uppercased key's length, or -1. A length that reaches VELT_USER_KEY_MAX means the
// name did not fit, and a non-empty name that yields an empty key is rejected too; in both cases
// the key is emptied so that no partial key is left.
int UserKeyFromName(const char *name, char *key) {
  int length = VLIBUnicodeUTF8StrUpper(name, key, VELT_USER_KEY_MAX);
  if (length < 0) return -1;
  if (length >= VELT_USER_KEY_MAX || (name[0] != '\0' && key[0] == '\0')) {
    key[0] = '\0';
    VLIBErrSet(VLIB_ERR_BAD_USER_NAME, kSource, __LINE__);
    return -1;
  }
  return length;
}

// Zero-pads to six digits and counts the terminator, so 42 gives "000042" and returns 7; the 12
// bytes hold any int, even -2147483648.
int UserIdKey(int uid, char *key) { return snprintf(key, 12, "%06d", uid) + 1; }

// Reads the name before the first colon and the uid from the third field, so "root:x:0:0" gives
// "root" and 0; comment lines, and lines with fewer than three colons, return 0.
int UserPasswdLineParse(const char *line, std::string *name, int *uid) {
  if (line[0] == '#') return 0;
  const char *first = strchr(line, ':');
  if (first == nullptr) return 0;
  const char *second = strchr(first + 1, ':');
  const char *third = second == nullptr ? nullptr : strchr(second + 1, ':');
  if (third == nullptr) return 0;
  std::string field(second + 1, third);
  char *end = nullptr;
  // Cleared first, so that ERANGE can only come from this strtol call.
  errno = 0;
  long value = strtol(field.c_str(), &end, 10);
  // "0" is root's uid; anything else that reads as 0 is no number.
  if ((value == 0 && field[0] != '0') || errno == ERANGE || value > 999999 || value < -99999) {
    VLIBErrSet(VLIB_ERR_PARSE, kSource, __LINE__);
    return -1;
  }
  // The name is written only after the uid passed its checks, so on -1 both outputs are left
  // untouched.
  name->assign(line, first);
  *uid = static_cast<int>(value);
  return 1;
}

// The key is the text before the first of the separators: "alice:x" with ":" gives "alice". A line
// with no separator at all returns 0.
int UserLineKeyText(const char *line, const char *separators, std::string *key) {
  if (line[0] == '#') return 0;
  size_t length = strcspn(line, separators);
  if (line[length] == '\0') return 0;
  key->assign(line, length);
  return 1;
}

int UserIndexLineParse(const char *line, int *number) { return StoreIndexLineParse(line, kUserIndexTag, number); }

// Looks for the marker "#$tag$number" at the first '#' in the line; with tag "T", "#$T$12$" gives
// 12 and returns 1. It returns 2 when the number is not closed by '$', and 0 when there is no
// marker. A value outside -99999..999999 is stored as -1.
int StoreIndexLineParse(const char *line, const char *tag, int *number) {
  const char *hash = strchr(line, '#');
  if (hash == nullptr) return 0;
  std::string prefix = std::string("#$") + tag + "$";
  if (strncmp(hash, prefix.c_str(), prefix.size()) != 0) return 0;
  const char *digits = hash + prefix.size();
  char *end = nullptr;
  long value = strtol(digits, &end, 10);
  *number = value > 999999 || value < -99999 ? -1 : static_cast<int>(value);
  return *end == '$' ? 1 : 2;
}

// The name is everything before the last colon, so "D\bob:1" gives "D\bob"; a line with no colon
// returns 0.
int UserDomainLineName(const char *line, std::string *name) {
  const char *last = strrchr(line, ':');
  if (last == nullptr) return 0;
  // The stored texts are "name:..."; a name holding ":" would be read back
  // as another name, or not at all.
  if (memchr(line, ':', static_cast<size_t>(last - line)) != nullptr) {
    syslog(LOG_WARNING, "%s:%d domain name [%.*s] holds \":\", left out", kSource, __LINE__,
           static_cast<int>(last - line), line);
    return 0;
  }
  name->assign(line, last);
  return 1;
}

// Returns the full field count but fills only the first maxFields strings, so a result above
// maxFields means some fields were dropped. "a::b" gives "a", "" and "b"; empty text gives one
// empty field.
int UserSplitFields(const char *text, std::string *fields, int maxFields) {
  int count = 0;
  for (const char *start = text;; ++count) {
    const char *colon = strchr(start, ':');
    if (count < maxFields) fields[count].assign(start, colon == nullptr ? start + strlen(start) : colon);
    if (colon == nullptr) return count + 1;
    start = colon + 1;
  }
}

int UserFileEachLine(const char *file, const std::function<int(char *line, int number)> &each) {
  FILE *stream = fopen(file, "re");
  if (stream == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  char *line = nullptr;
  size_t capacity = 0;
  int result = 0;
  // Line numbers start at 1; the first non-zero callback result stops the loop.
  for (int number = 1; result == 0 && getline(&line, &capacity, stream) >= 0; ++number) {
    line[strcspn(line, "\n")] = '\0';
    result = each(line, number);
  }
  // getline also returns -1 on a read error, so ending before EOF is reported as -2.
  if (result == 0 && !feof(stream)) {
    VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
    result = -2;
  }
  free(line);
  fclose(stream);
  // A negative callback result is passed on as it is, while a positive one only stops the reading
  // and yields 0.
  return result < 0 ? result : 0;
}
