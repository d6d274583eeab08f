// Auto-block of client addresses: the settings (keys of "/etc/veltinfo.conf")
// and the list of blocked IPv4 addresses "/etc/veltIPs.deny", a plain
// sequence of 8-byte records without a header. The services that count
// failed attempts and enforce the blocks live elsewhere; they read the list.
//
// The list is walked through memory mappings of at most 65536 bytes, so a
// list of any length is visited without reading it into memory. A walk locks
// the list with flock; adders take "/tmp/lock/lock_autoblock" besides, from
// before they write the new list until it has replaced the old one.
#pragma once

#include <cstdint>

inline constexpr const char *VELT_AUTOBLOCK_LIST = "/etc/veltIPs.deny";
inline constexpr const char *VELT_AUTOBLOCK_LIST_TEMPORARY = "/etc/veltIPs.deny.tmp";
inline constexpr const char *VELT_AUTOBLOCK_ADDERS_LOCK = "/tmp/lock/lock_autoblock";
// The system event of a newly blocked address.
inline constexpr uint32_t VELT_AUTOBLOCK_EVENT = 0x12A00003;
// The bytes of the list mapped at a time.
inline constexpr int VELT_AUTOBLOCK_WINDOW = 65536;

struct VELTAUTOBLOCKCONF {
  int32_t attempts;     // "autoblock_attempts": failed attempts that block
  int32_t attemptMin;   // "autoblock_attempt_min": minutes in which they count
  int32_t expiredDays;  // "autoblock_expriedday": days a block lasts, 0 forever
  int32_t notify;       // "autoblock_notify": 1 when exactly "yes"
};

// One list entry, little-endian as the appliance stores it. A record whose
// time or address is 0 is an empty slot.
struct AutoBlockRecord {
  uint32_t time;     // seconds since 1970
  uint32_t address;  // network byte order, as inet_aton gives it
};
static_assert(sizeof(AutoBlockRecord) == 8, "a list record is two 32-bit words");

// What a visitor answers.
enum : int {
  AUTOBLOCK_VISIT_ON = 0,
  AUTOBLOCK_VISIT_STOP = 1,
  AUTOBLOCK_VISIT_SEEN = 2,
  AUTOBLOCK_VISIT_FAILED = -1,  // an output write failed: the walk fails
};

// Visitor kinds of a walk.
enum : int {
  AUTOBLOCK_KIND_OWN = 0,  // the context's visitor
  AUTOBLOCK_KIND_COPY_UNLESS_IP = 1,
  AUTOBLOCK_KIND_COPY_UNLESS_LISTED = 2,
  AUTOBLOCK_KIND_CLEAR_IP = 3,  // needs a writable shared mapping
  AUTOBLOCK_KIND_MATCH_IP = 4,
};

using AutoBlockVisitor = int (*)(int output, AutoBlockRecord *record, void *argument);

struct AutoBlockMmapCtx {
  int protection;     // of mmap
  int mapFlags;       // of mmap
  int kind;           // AUTOBLOCK_KIND_*
  int lockOperation;  // of flock
  int openFlags;      // of open
  int size;           // bytes of the list, > 0
  int skip;           // leading bytes not visited
  uint32_t now;       // seconds since 1970
  uint32_t expiry;    // seconds a record lives, 0 for ever
  const char *path;
  AutoBlockVisitor visitor;  // for AUTOBLOCK_KIND_OWN
};

// Reads the four settings (absent or non-numeric numbers read as 0) under
// the shared "lock_veltinfo" lock. 0 or -1 (0x0D00 for NULL).
int VELTAutoBlockConfGet(VELTAUTOBLOCKCONF *conf);
// Writes the settings that differ from the stored ones under the exclusive
// "lock_veltinfo" lock, then makes the FTP daemon reload. 0 or -1.
int VELTAutoBlockConfSet(const VELTAUTOBLOCKCONF *conf);
// Blocks one address (inet_aton text): the list is rewritten without empty
// slots, expired records and an older record of the address, with the
// address last. A newly blocked address is logged as a system event and,
// with notification on, mailed ("AutoBlockAdd"). 0, or -1 (0x0D00 NULL,
// 0x1000 no IPv4 address or 0.0.0.0) with the list unchanged.
int VELTAutoBlockIPAdd(const char *addressText);

// Walks the list of ctx with the visitor of its kind, the record in place,
// output and argument given to it. -1 on failure; for kind 1, 1 when no
// record held the argument's address and 0 when one did; else 1 when a
// visitor stopped the walk, 0 when not. Kind 3 holds the adders' lock too,
// so an add in progress cannot lose a cleared record.
int AutoBlockIMmapProcess(const AutoBlockMmapCtx *ctx, int output, void *argument);
// Opens path (close-on-exec, created 0644 with O_CREAT) and locks it with
// flock, up to 30 tries a second apart. The descriptor, or -1 (0x0700
// missing, 0x0400 still locked, 0x0D00 bad arguments).
int AutoBlockFileOpen(const char *path, int openFlags, int lockOperation);
// Unlocks and closes; a negative descriptor is ignored.
void AutoBlockFileClose(int fd);
// Tells the FTP daemon to reload ("/bin/kill -HUP" to the pids of
// "/bin/pidof ftpd"); a failure is only logged.
void AutoBlockServicesHup(void);

// The visitors of kinds 1 to 4.
// Writes the record to output unless its address is *(uint32_t *)argument.
int AutoBlockCopyUnlessIP(int output, AutoBlockRecord *record, void *argument);
// Writes the record to output unless its address is in the zero-terminated
// uint32_t array argument.
int AutoBlockCopyUnlessListed(int output, AutoBlockRecord *record, void *argument);
// Empties a record of the address *(uint32_t *)argument in place.
int AutoBlockClearIP(int output, AutoBlockRecord *record, void *argument);
// Stops the walk at a record of the address *(uint32_t *)argument.
int AutoBlockMatchIP(int output, AutoBlockRecord *record, void *argument);
