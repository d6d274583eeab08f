/*
 * Splits a shadow line into 9 fields and builds one allocated VELTUSERSHADOW, with the name and
 * password strings stored right after the struct. The numeric fields are read with
 * UserRecordNumber, passing -1 for each and 0 for the flag.
 */
#include "user_record_unpack.h"
#include "velt/user.h"

int VELTUserDBShadowUnpack(const char *line, VELTUSERSHADOW **record, int *size) {
  std::string fields[9];
  // Fields 0 and 1 are the strings whose bytes are reserved after the struct.
  static constexpr int kStrings[] = {0, 1};
  if (UserRecordSplit(line, 9, fields, reinterpret_cast<void **>(record), size, sizeof(VELTUSERSHADOW), kStrings, 2) !=
      0)
    return -1;
  VELTUSERSHADOW *shadow = *record;
  // Strings are copied in turn into the space that follows the struct, with next advancing past
  // each one.
  char *next = reinterpret_cast<char *>(shadow + 1);
  shadow->name = UserRecordPutString(&next, fields[0]);
  shadow->password = UserRecordPutString(&next, fields[1]);
  shadow->lastChange = UserRecordNumber(fields[2], -1);
  shadow->minimum = UserRecordNumber(fields[3], -1);
  shadow->maximum = UserRecordNumber(fields[4], -1);
  shadow->warning = UserRecordNumber(fields[5], -1);
  shadow->inactive = UserRecordNumber(fields[6], -1);
  shadow->expire = UserRecordNumber(fields[7], -1);
  shadow->flag = UserRecordNumber(fields[8], 0);
  return 0;
}
