#include <syslog.h>

#include <cstring>

#include "share_value.h"
#include "velt/share.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

int Refuse(int line) {
  VLIBErrSet(VLIB_ERR_PARSE, kSource, line);
  return -1;
}

}  // namespace

// Every word is checked against the value's real length before it is used:
// a damaged or planted store must not make the record point outside it.
int VELTShareDBUnPack(const void *value, int valueLength, VELTSHARE **share) {
  if (value == nullptr || share == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  auto bytes = static_cast<const unsigned char *>(value);
  if (valueLength <= VELT_SHARE_VALUE_HEADER || bytes[valueLength - 1] != '\0') return Refuse(__LINE__);
  if (ShareValueWordGet(bytes, kShareWordZero) != 0 ||
      ShareValueWordGet(bytes, kShareWordValueLength) != static_cast<uint32_t>(valueLength) ||
      ShareValueWordGet(bytes, kShareWordRecordSize) != static_cast<uint32_t>(valueLength - kShareImageStart))
    return Refuse(__LINE__);
  int strings = valueLength - VELT_SHARE_VALUE_HEADER;
  uint32_t offsets[6];
  for (int i = 0; i < 6; ++i) {
    offsets[i] = ShareValueWordGet(bytes, kShareWordName + 4 * i);
    // Inside the string area; the value's last byte is a NUL, so every
    // string that starts there ends inside it.
    if (offsets[i] < VELT_SHARE_RECORD_HEADER || offsets[i] >= static_cast<uint32_t>(valueLength - kShareImageStart))
      return Refuse(__LINE__);
  }
  // The name ends at the value's last byte and is not empty.
  uint32_t nameStart = offsets[0] + kShareImageStart;
  if (bytes[nameStart] == '\0' ||
      strlen(reinterpret_cast<const char *>(bytes + nameStart)) + nameStart + 1 != static_cast<size_t>(valueLength))
    return Refuse(__LINE__);
  int32_t words[3];
  for (int i = 0; i < 3; ++i) words[i] = static_cast<int32_t>(ShareValueWordGet(bytes, kShareWordType + 4 * i));
  if (words[0] < 0 || words[1] < 0 || words[2] < 0) return Refuse(__LINE__);

  int needed = static_cast<int>(sizeof(VELTSHARE)) + strings;
  int capacity = *share != nullptr ? (*share)->cbAlloc : 0;
  void *block = *share;
  int grown = VELTCheckAndRealloc(&block, &capacity, needed);
  *share = static_cast<VELTSHARE *>(block);  // NULL when a failed growth freed it
  if (grown != 0) {
    syslog(LOG_ERR, "%s:%d VELTCheckAndRealloc failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  VELTSHARE *record = *share;
  char *area = reinterpret_cast<char *>(record + 1);
  memcpy(area, bytes + VELT_SHARE_VALUE_HEADER, static_cast<size_t>(strings));
  char **const fields[6] = {&record->szName,         &record->szComment,   &record->szPath,
                            &record->szInvalidUsers, &record->szWriteList, &record->szReadList};
  for (int i = 0; i < 6; ++i) *fields[i] = area + (offsets[i] - VELT_SHARE_RECORD_HEADER);
  record->fType = words[0];
  record->browseable = words[1];
  record->ftpFlags = words[2];
  record->cbAlloc = capacity;
  record->cbTotal = needed;
  return 0;
}
