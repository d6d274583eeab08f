/*
 * Sizes and clears a growable record block for a split passwd or shadow line, then places field
 * strings one after another behind the header. UserRecordSplit must run first. The caller then
 * fills the zeroed block through UserRecordPutString, which advances a write pointer, and reads
 * numeric fields with UserRecordNumber.
 */
#include "user_record_unpack.h"

#include <syslog.h>

#include <cstdlib>
#include <cstring>

#include "user_store_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int UserRecordSplit(const char *line, int count, std::string *fields, void **record, int *size, int headerSize,
                    const int *stringFields, int stringCount) {
  if (line == nullptr || record == nullptr || size == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (UserSplitFields(line, fields, count) != count) {
    VLIBErrSet(VLIB_ERR_PARSE, kSource, __LINE__);
    return -1;
  }
  if (fields[0].empty()) {
    VLIBErrSet(VLIB_ERR_BAD_USER_NAME, kSource, __LINE__);
    return -1;
  }
  int needed = headerSize;
  // Each string needs its length plus a terminator. For example, a 40-byte header with "ann" and
  // "/home" needs 40+4+6=50 bytes.
  for (int i = 0; i < stringCount; ++i) needed += static_cast<int>(fields[stringFields[i]].size()) + 1;
  // A null block has no size yet, so *size is ignored for it.
  int allocated = *record == nullptr ? 0 : *size;
  if (VELTCheckAndRealloc(record, &allocated, needed) != 0) {
    syslog(LOG_ERR, "%s:%d VELTCheckAndRealloc() failed! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  *size = allocated;
  // The whole allocated block is zeroed, which can be more than needed.
  memset(*record, 0, static_cast<size_t>(allocated));
  return 0;
}

char *UserRecordPutString(char **next, const std::string &text) {
  char *copy = *next;
  // Nothing is bounded here: the block must have been sized by UserRecordSplit for these same
  // strings.
  memcpy(copy, text.c_str(), text.size() + 1);
  *next += text.size() + 1;
  return copy;
}

int UserRecordNumber(const std::string &field, int emptyValue) {
  // atoi gives 0 for text that does not start with a number.
  return field.empty() ? emptyValue : atoi(field.c_str());
}
