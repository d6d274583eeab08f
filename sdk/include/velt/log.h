// The appliance's binary event logs: bounded ring-buffer files under
// "/var/log", one per log class, shared by every process that writes events.
// Writers of different processes exclude each other with flock on the log
// file itself. Paths and maximum sizes come from "/etc/veltlog.conf".
//
// File layout (little-endian, byte-identical on every build):
//   0  "VELT"   4  unused   8  u32 head (oldest record)   12  u32 tail (next
//   record); records from 16 on. Where the records before the end of the file
//   stop, a u16 0 (the wrap mark) sends the reader back to offset 16. Data runs
//   from head to tail, wrapping once when tail is below head; an empty log has
//   head = tail = 16.
// Record: u16 total length, u16 level, u32 time, u16 ident length (always 0),
//   u16 user-name length, u32 event identifier, four u16 text lengths, then
//   the texts back to back without terminators.
#pragma once

#include <cstdint>

// Log classes.
enum : int {
  VELT_LOG_SYSTEM = 1,
  VELT_LOG_MANAGEMENT = 2,  // written to the system log
  VELT_LOG_CONNECTION = 3,
  VELT_LOG_BACKUP = 5,
  VELT_LOG_COPY = 6,
  VELT_LOG_NETBACKUP = 7,
  VELT_LOG_SURVEILLANCE = 8,
};

inline constexpr const char *VELT_LOG_CONF = "/etc/veltlog.conf";
inline constexpr int VELT_LOG_HEADER_SIZE = 16;
inline constexpr int VELT_LOG_RECORD_HEADER_SIZE = 24;
// A record and each of its texts stay below this size (u16 lengths).
inline constexpr int VELT_LOG_RECORD_LIMIT = 65536;

// Appends one record to the log of class (1 to 8, 4 refused). A NULL text is
// stored as the empty text, an empty text as one blank. 0 or -1.
int VELTLogSet(int logClass, int level, uint32_t eventId, const char *text1, const char *text2, const char *text3,
               const char *text4);
// Places one record in the log file at path, dropping the oldest records when
// it does not fit the current maximum. 0 or -1 (a record above maximum - 18
// bytes or a text of 65536 bytes or more is refused before the file is
// opened; a log still locked after ten polls a second apart drops it).
int VELTLogWriteRecord(const char *path, int level, uint32_t eventId, const char *text1, const char *text2,
                       const char *text3, const char *text4);
// Writes the default "/etc/veltlog.conf" (by rename, mode 0644). 0 or -1
// (0x0900 when it cannot be created).
int VELTLogSetLogConf(void);
// Shrinks the class's default log file to newMaximum bytes, dropping its
// oldest records; 0 (also when it is missing or small enough) or -1.
int VELTLogChangeSize(int newMaximum, int logClass);
// Rewrites the log at path without its oldest records, at least
// bytesToDrop bytes of them, holding the log's lock until the new file is in
// place. 0 or -1.
int LogShrink(int bytesToDrop, const char *path);

// Building blocks, shared by the functions above.

// Allocates (malloc) and fills one record; its length, or 0 when memory fails
// or a text or the record would reach 65536 bytes.
int LogRecordBuild(uint8_t **record, int level, uint32_t eventId, const char *text1, const char *text2,
                   const char *text3, const char *text4);
// The user name of new records: "USERNAME" from the environment, else the
// effective user's name ("root" shown as "admin"), else empty. Points into a
// static buffer.
const char *LogUserNameGet(void);
// Writes a fresh header (magic, head and tail 16) unless the file starts with
// "VELT". 0 or -1.
int LogHeaderCheck(int fd);
// The head or tail offset, or -1 when it cannot be read.
int64_t LogHeadGet(int fd);
int64_t LogTailGet(int fd);
// Stores the head and then syncs; 0 or -1.
int LogHeadSet(int fd, uint32_t offset);
// Syncs (so the data is on disk before the tail points past it) and then
// stores the tail; 0 or -1.
int LogTailSet(int fd, uint32_t offset);
// Writes count bytes at the current offset; 0 or -1.
int VELTLogWriteByte(int fd, const void *bytes, int count);
// Reads exactly count bytes at the current offset; 0 or -1.
int LogReadByte(int fd, void *buffer, int count);
// The offset of the end of the file, or -1.
int64_t LogSeekEnd(int fd);
// path followed by the process id and a per-process counter ("%d-%d"), for a
// temporary file beside the log. 0, or -1 when it does not fit size.
int LogTempNameMake(const char *path, char *buffer, int size);
