/*
 * Splits a 7-field passwd line and builds one allocated VELTUSERPASSWD, with the name, password,
 * description, home and shell strings stored after the struct. uid and gid are read with
 * UserRecordNumber, passing 0.
 */
#include "user_record_unpack.h"
#include "velt/user.h"

int VELTUserDBUnpack(const char *line, VELTUSERPASSWD **record, int *size) {
  std::string fields[7];
  static constexpr int kStrings[] = {0, 1, 4, 5, 6};
  if (UserRecordSplit(line, 7, fields, reinterpret_cast<void **>(record), size, sizeof(VELTUSERPASSWD), kStrings, 5) !=
      0)
    return -1;
  VELTUSERPASSWD *passwd = *record;
  // String space starts just past the struct, in the same block.
  char *next = reinterpret_cast<char *>(passwd + 1);
  passwd->name = UserRecordPutString(&next, fields[0]);
  passwd->password = UserRecordPutString(&next, fields[1]);
  passwd->uid = UserRecordNumber(fields[2], 0);
  passwd->gid = UserRecordNumber(fields[3], 0);
  passwd->desc = UserRecordPutString(&next, fields[4]);
  passwd->home = UserRecordPutString(&next, fields[5]);
  passwd->shell = UserRecordPutString(&next, fields[6]);
  return 0;
}
