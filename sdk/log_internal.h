// Internal to the event-log functions: the process-wide maximum, the
// little-endian field helpers and the locked open shared by the writers.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// The maximum size of the log being written; set by VELTLogSet from the
// settings, read by the placement (single-threaded programs).
extern int gVELTLogMaximum;

inline void LogIPutU16(uint8_t *at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
inline void LogIPutU32(uint8_t *at, uint32_t value) {
  LogIPutU16(at, value & 0xFFFF);
  LogIPutU16(at + 2, value >> 16);
}
inline uint32_t LogIGetU16(const uint8_t *at) { return at[0] | (static_cast<uint32_t>(at[1]) << 8); }
inline uint32_t LogIGetU32(const uint8_t *at) { return LogIGetU16(at) | (LogIGetU16(at + 2) << 16); }

// Opens path with flags (O_CREAT with mode 0600 when asked), takes flock
// LOCK_EX, and makes sure the descriptor is still the file at path (a shrink
// may have renamed a new file over it while this process waited). Opening is
// polled ten times a second apart, the lock for about ten seconds. The locked descriptor, or
// -1 (logged as openFailure or "lock" at LOG_ERR).
int LogIOpenLocked(const char *path, int flags, const char *openFailure);
// Releases the lock and closes fd.
void LogIUnlockClose(int fd);
// Reads the record length (u16) at offset; -1 when it cannot be read.
int LogIReadLength(int fd, uint32_t offset);
// Reads count bytes at offset into buffer, however many reads that takes;
// the count read, short only at the end of the file or on an error.
size_t LogIReadAt(int fd, uint8_t *buffer, size_t count, uint32_t offset);
// Whether a record header claiming length adds up: the length holds the
// header, and the texts (ident, user name, texts 1 to 4) fill exactly the
// rest of it.
bool LogIHeaderAddsUp(const uint8_t *header, uint32_t length);
// Whether the record of length at offset is whole: its header can be read
// and adds up. The texts of a record that is not whole would be read past
// its end: it is dropped, never copied on.
bool LogIRecordIsWhole(int fd, uint32_t offset, uint32_t length);
// Where the data of a log lies from a position on: up to tail, or, when it
// wraps, up to the wrap mark (or the file's end) and on from 16 to tail.
struct LogIData {
  uint32_t tail;
  uint32_t fileEnd;
  bool wrapped;
  // Where the part of the data that holds the position ends: the tail, or
  // the file's end when the data wraps.
  uint32_t end() const { return wrapped ? fileEnd : tail; }
};
// How a walk over the records came to an offset.
enum class LogIReached {
  // Over the whole record before it, or to 16 after the wrap mark: a record
  // begins there, even when its bytes are damaged.
  kRecordStart,
  // From the head stored in the file, which may itself be torn and lie
  // anywhere inside a record.
  kStoredHead,
};
// Where the data goes on from offset: offset itself when its record is
// whole, else the first later offset where a record we write could begin
// (it adds up, its ident is empty, its texts hold no NUL byte) and from
// which whole records chain up to the tail; data.end() when there is none.
// When a record begins at offset, no record begins inside its fixed header,
// so the search starts after it: the header's own fields (an event id, an
// empty text's length) never become part of a record. A damaged length
// loses only its own record, and no header-shaped text inside it is taken
// for a record.
uint32_t LogIFindWholeRecord(int fd, uint32_t offset, const LogIData &data, LogIReached reached);

// What "/etc/veltlog.conf" and the defaults say about one log class.
struct LogIClass {
  const char *pathKey;
  const char *sizeKey;
  const char *defaultPath;
  int defaultMaximum;
};
// The class's entry (class 2 has the system log's keys but a file of its
// own for shrinking), or nullptr for class 4 and classes outside 1 to 8.
const LogIClass *LogIClassFind(int logClass);
