/*
 * Builds one event-log record in a heap buffer owned by the caller: a fixed header of
 * little-endian fields, followed by the ident, user name and four texts back to back without NULs.
 * Returns the record's length, or 0 with a VLIB error when a text or the total reaches
 * VELT_LOG_RECORD_LIMIT or memory runs out.
 */
#include <ctime>
#include <cstdlib>
#include <cstring>

#include "log_internal.h"
#include "velt/log.h"
#include "vlib/error.h"

constexpr const char *kSource = "log_record_build";

int LogRecordBuild(uint8_t **record, int level, uint32_t eventId, const char *text1, const char *text2,
                   const char *text3, const char *text4) {
  // The ident text is always empty here; the user name follows it.
  const char *texts[] = {"", LogUserNameGet(), text1, text2, text3, text4};
  size_t lengths[6];
  size_t total = VELT_LOG_RECORD_HEADER_SIZE;
  for (int i = 0; i < 6; ++i) {
    lengths[i] = texts[i] == nullptr ? 0 : std::strlen(texts[i]);
    total += lengths[i];
    if (lengths[i] >= VELT_LOG_RECORD_LIMIT || total >= VELT_LOG_RECORD_LIMIT) {
      VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
      return 0;
    }
  }
  uint8_t *bytes = static_cast<uint8_t *>(std::malloc(total));
  if (bytes == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return 0;
  }
  // Header layout: at 0 the total length, 2 the level, 4 the time, 8 and 10 the ident and user
  // name lengths, 12 the event id, and 16 to 22 the four text lengths.
  LogIPutU16(bytes, static_cast<uint32_t>(total));
  LogIPutU16(bytes + 2, static_cast<uint32_t>(level));
  LogIPutU32(bytes + 4, static_cast<uint32_t>(std::time(nullptr)));
  LogIPutU16(bytes + 8, static_cast<uint32_t>(lengths[0]));
  LogIPutU16(bytes + 10, static_cast<uint32_t>(lengths[1]));
  LogIPutU32(bytes + 12, eventId);
  for (int i = 2; i < 6; ++i) LogIPutU16(bytes + 16 + 2 * (i - 2), static_cast<uint32_t>(lengths[i]));
  uint8_t *next = bytes + VELT_LOG_RECORD_HEADER_SIZE;
  for (int i = 0; i < 6; ++i) {
    if (lengths[i] > 0) std::memcpy(next, texts[i], lengths[i]);
    next += lengths[i];
  }
  *record = bytes;
  return static_cast<int>(total);
}
