/*
 * Carries out flash operations on a Session's state: beginOperation counts each request, cuts the
 * power and fires scripted faults; journal records results; readWindow and programWindow move
 * bytes within a device's window; deviceRequest performs ioctl requests. Device windows hold flash
 * addresses, and chipOffset turns them into chip offsets, which is what readChip, writeChip and
 * the lock table index. Single-chip mode, which system call 401's scripted answer switches on,
 * changes how writes behave: no lock check and no NOR rule.
 */
#include "sim_engine.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "flash/mtd_requests.h"

namespace flashsim {
namespace {

// The vendor driver's FIS entry request as it arrives (28 bytes).
struct FISEntryRequest {
  char name[16];
  uint32_t flash_base;
  uint32_t size;
  // The fields are copied into the directory entry in host byte order, as they arrive.
  uint32_t data_length;
};
static_assert(sizeof(FISEntryRequest) == 28);

// A directory entry is 256 bytes, with the name at offset 0 and the three values at offsets 16, 24
// and 32.
constexpr size_t kFISEntrySize = 256;
constexpr size_t kFISFlashBaseOffset = 16;
constexpr size_t kFISSizeOffset = 24;
constexpr size_t kFISDataLengthOffset = 32;
constexpr uint32_t kNorFlash = 3;
constexpr uint32_t kWriteableFlags = 0xC00;

// Remembers this process in the pid table so that a power cut can stop it. When the table is full
// the oldest entry is rotated out and this process takes the last slot.
void recordPid(StateRecord &state) {
  pid_t me = getpid();
  for (int32_t &pid : state.pids) {
    if (pid == me) return;
    if (pid == 0) {
      pid = me;
      return;
    }
  }
  std::rotate(std::begin(state.pids), std::begin(state.pids) + 1, std::end(state.pids));
  state.pids[kMaxPids - 1] = me;
}

// The power fails: every process that used the chip stops where it is, as
// the whole appliance would. Only processes of this test root are recorded.
[[noreturn]] void losePower(Session &session) {
  // The session is flushed first because this process is killed right after.
  session.flush();
  pid_t me = getpid();
  // Pid 0 marks an empty slot and pid 1 is skipped. This process is killed last, by raise.
  for (int32_t pid : session.view().pids)
    if (pid > 1 && pid != me) kill(pid, SIGKILL);
  raise(SIGKILL);
  // Reached only if SIGKILL did not end the process.
  _exit(137);
}

const WindowRecord *windowOf(const Session &session, int device) {
  if (device < 0 || device >= kDevices) return nullptr;
  const WindowRecord &window = session.view().windows[device];
  return window.present ? &window : nullptr;
}

// For example, a window starting at 0x20000 on a chip based at 0 puts offset 0x10 at chip offset
// 0x20010.
uint64_t chipOffset(const Session &session, const WindowRecord &window, uint64_t offset) {
  return uint64_t{window.start} - session.view().chipBase + offset;
}

int failWith(int error) {
  errno = error;
  return -1;
}

// Checks a {start, length} range of a device for erase and lock requests and
// gives its first block and block count.
bool blockRange(const Session &session, const WindowRecord &window, const erase_info_user &range, size_t &firstBlock,
                size_t &blocks) {
  uint32_t block = session.view().eraseBlock;
  // The sum is taken in 64 bits, so a range that wraps past 2^32 is rejected and not allowed to
  // slip through.
  if (uint64_t{range.start} + range.length > window.size) return false;
  uint64_t first = chipOffset(session, window, range.start);
  // Alignment is checked on the chip offset, so the window's own start counts too.
  if (first % block != 0 || range.length % block != 0) return false;
  firstBlock = first / block;
  blocks = range.length / block;
  return true;
}

int eraseRange(Session &session, int device, const erase_info_user &range) {
  const WindowRecord &window = *windowOf(session, device);
  size_t first = 0, blocks = 0;
  if (!blockRange(session, window, range, first, blocks)) return failWith(EINVAL);
  // Every block is checked before any is erased, so a single locked block leaves the whole range
  // untouched.
  for (size_t b = first; b < first + blocks; ++b)
    if (session.locks()[b]) return failWith(EROFS);
  std::vector<uint8_t> erased(session.view().eraseBlock, 0xFF);
  for (size_t b = first; b < first + blocks; ++b)
    if (!session.writeChip(b * erased.size(), erased.data(), erased.size())) return failWith(EIO);
  WindowRecord &changed = session.state().windows[device];
  // Only an erase of the whole window resets the data length the chip table reports.
  if (range.start == 0 && range.length == changed.size) changed.dataLength = 0;
  return 0;
}

int lockRange(Session &session, int device, const erase_info_user &range, uint8_t locked) {
  size_t first = 0, blocks = 0;
  if (!blockRange(session, *windowOf(session, device), range, first, blocks)) return failWith(EINVAL);
  std::fill_n(session.locks().begin() + static_cast<ptrdiff_t>(first), blocks, locked);
  return 0;
}

// The new window must be nonzero, block-aligned and inside the chip. deviceRequest has already
// checked that the device exists.
int movePartition(Session &session, int device, const MTDPartitionWindow &place) {
  const StateRecord &state = session.view();
  if (place.size == 0 || place.start % state.eraseBlock != 0 || place.size % state.eraseBlock != 0 ||
      !insideChip(state, place.start, place.size))
    return failWith(EINVAL);
  WindowRecord &window = session.state().windows[device];
  window.start = place.start;
  window.size = place.size;
  return 0;
}

// Rewrites the directory entry of the named partition in the window of the
// device the request is issued on, as the driver does: in place.
int rewriteFISEntry(Session &session, int device, const FISEntryRequest &request) {
  const WindowRecord &window = *windowOf(session, device);
  // Scans 256-byte entries from the window's start. An entry whose first byte is 0xFF ends the
  // directory, and if no name matched before that the result is ENOENT.
  for (uint64_t at = 0; at + kFISEntrySize <= window.size; at += kFISEntrySize) {
    uint8_t entry[kFISEntrySize];
    if (!session.readChip(chipOffset(session, window, at), entry, sizeof entry)) return failWith(EIO);
    if (entry[0] == 0xFF) break;
    // Names are compared over at most 16 bytes, so a 16-character name needs no NUL.
    if (strncmp(reinterpret_cast<const char *>(entry), request.name, sizeof request.name) != 0) continue;
    std::memcpy(entry + kFISFlashBaseOffset, &request.flash_base, 4);
    std::memcpy(entry + kFISSizeOffset, &request.size, 4);
    std::memcpy(entry + kFISDataLengthOffset, &request.data_length, 4);
    if (!session.writeChip(chipOffset(session, window, at), entry, sizeof entry)) return failWith(EIO);
    return 0;
  }
  return failWith(ENOENT);
}

// units must be between 1 and the chip's block count. The whole chip is erased, and every device
// becomes present at chipBase with size 0.
int formatChip(Session &session, unsigned long units) {
  const StateRecord &state = session.view();
  if (units == 0 || units > state.chipSize / state.eraseBlock) return failWith(EINVAL);
  std::vector<uint8_t> erased(state.chipSize, 0xFF);
  if (!session.writeChip(0, erased.data(), erased.size())) return failWith(EIO);
  StateRecord &changed = session.state();
  changed.chipUnits = static_cast<uint32_t>(units);
  for (WindowRecord &window : changed.windows) window = {1, changed.chipBase, 0, 0};
  return 0;
}

int partitionChip(Session &session, const uint32_t *blockCounts) {
  const StateRecord &state = session.view();
  // An unformatted chip allows as many units as it has erase blocks.
  uint64_t units = state.chipUnits ? state.chipUnits : state.chipSize / state.eraseBlock;
  uint64_t total = 0;
  for (int i = 0; i < kMTDChipPartitions; ++i) total += blockCounts[i];
  if (total > units) return failWith(EINVAL);
  StateRecord &changed = session.state();
  uint32_t start = changed.chipBase;
  // Windows are laid out back to back from chipBase. For example, counts {4, 2, 0, ...} with
  // 0x10000 blocks give mtd0 0x40000 bytes at the base and mtd1 0x20000 bytes after it, and the
  // remaining devices get size 0 at base + 0x60000.
  for (int i = 0; i < kMTDChipPartitions; ++i) {
    uint32_t size = blockCounts[i] * changed.eraseBlock;
    changed.windows[i] = {1, start, size, 0};
    start += size;
  }
  return 0;
}

void readChipTable(const Session &session, MTDChipPartition *table) {
  for (int i = 0; i < kMTDChipPartitions; ++i) {
    const WindowRecord &window = session.view().windows[i];
    // A device with no window reports {0, 0}.
    table[i] = window.present ? MTDChipPartition{window.size, window.dataLength} : MTDChipPartition{0, 0};
  }
}

// A chip that answers system call 401 as a single "MSys" chip: its driver
// erases as it writes and keeps no lock bits.
bool isSingleChip(const Session &session) {
  const StateRecord &state = session.view();
  return state.kindError == 0 && (state.kindFlags & kFlashKindMSys) != 0;
}

// Writes over the old bytes; the data length the chip's table reports is
// what was last written from the partition's start.
ssize_t programSingleChip(Session &session, int device, uint64_t offset, uint64_t at, const void *buffer,
                          size_t count) {
  if (!session.writeChip(at, buffer, count)) return failWith(EIO);
  WindowRecord &changed = session.state().windows[device];
  // For example, with a data length of 100, writing 10 bytes at offset 0 sets it to 10, while
  // writing 50 at offset 200 sets it to 250.
  uint64_t written = offset == 0 ? count : std::max<uint64_t>(changed.dataLength, offset + count);
  changed.dataLength = static_cast<uint32_t>(written);
  return static_cast<ssize_t>(count);
}

// Every other request counts as a change and needs a writable descriptor.
bool changesTheChip(uint32_t request) { return request != MEMGETINFO && request != MTD_VENDOR_READ_CHIP_TABLE; }

}  // namespace

// Returns the errno a scripted fault injects, or 0. Once the power is dead, any further operation
// stops the process at once. Otherwise the request is counted, and reaching cutAt marks the chip
// dead, journals the cut and loses power.
int beginOperation(Session &session, OpKind kind, int device, const std::string &what) {
  StateRecord &state = session.state();
  if (state.dead) losePower(session);
  recordPid(state);
  ++state.requests;
  if (state.cutAt != 0 && state.requests == state.cutAt) {
    state.dead = 1;
    session.appendJournal(std::to_string(state.requests) + " " + what + " = power cut");
    losePower(session);
  }
  // An operation outside devices 0 to 7 is counted only in the total, never per device, and faults
  // never hit it.
  if (device < 0 || device >= kDevices) return 0;
  uint32_t count = ++state.opCounts[static_cast<int>(kind)][device];
  for (FaultRecord &fault : state.faults) {
    if (fault.active && fault.kind == kind && fault.device == device && fault.nth == count) {
      // A fault fires once and then its slot becomes free.
      fault.active = 0;
      return fault.error;
    }
  }
  return 0;
}

// Lines read "N what = result", followed by the errno name when the result is negative, where N is
// the count of requests so far.
void journal(Session &session, const std::string &what, long result, int error) {
  std::string line = std::to_string(session.view().requests) + " " + what + " = " + std::to_string(result);
  if (result < 0) line += std::string(" ") + strerrorname_np(error);
  session.appendJournal(line);
}

ssize_t readWindow(Session &session, int device, uint64_t offset, void *buffer, size_t length) {
  const WindowRecord *window = windowOf(session, device);
  if (window == nullptr) return failWith(ENXIO);
  // Reading at or past the window's end returns 0, like end of file. Reads that cross the end are
  // cut short at it.
  if (offset >= window->size) return 0;
  size_t count = static_cast<size_t>(std::min<uint64_t>(length, window->size - offset));
  if (!session.readChip(chipOffset(session, *window, offset), buffer, count)) return failWith(EIO);
  const FlipRecord &flip = session.view().flip;
  // The flip applies only when its offset falls within this read, and each such read uses up one
  // of its times.
  if (flip.device == device && flip.times > 0 && flip.offset >= offset && flip.offset < offset + count) {
    static_cast<uint8_t *>(buffer)[flip.offset - offset] ^= flip.mask;
    --session.state().flip.times;
  }
  return static_cast<ssize_t>(count);
}

ssize_t programWindow(Session &session, int device, uint64_t offset, const void *buffer, size_t length) {
  const WindowRecord *window = windowOf(session, device);
  if (window == nullptr) return failWith(ENXIO);
  // A zero-length write succeeds even at the window's end, while a write starting at or past the
  // end fails with ENOSPC.
  if (length == 0) return 0;
  if (offset >= window->size) return failWith(ENOSPC);
  size_t count = static_cast<size_t>(std::min<uint64_t>(length, window->size - offset));
  uint64_t at = chipOffset(session, *window, offset);
  // Single-chip mode writes the bytes over the old ones, with no lock check and no NOR rule.
  if (isSingleChip(session)) return programSingleChip(session, device, offset, at, buffer, count);
  uint32_t block = session.view().eraseBlock;
  // Every block the write touches is checked. For example, 0x20 bytes at 0xFFF0 with 0x10000
  // blocks touch blocks 0 and 1.
  for (uint64_t b = at / block; b <= (at + count - 1) / block; ++b)
    if (session.locks()[b]) return failWith(EROFS);
  // NOR programming can only clear bits: the cell keeps a 0 wherever it had one.
  std::vector<uint8_t> cells(count);
  if (!session.readChip(at, cells.data(), count)) return failWith(EIO);
  const auto *bytes = static_cast<const uint8_t *>(buffer);
  for (size_t i = 0; i < count; ++i) cells[i] &= bytes[i];
  if (!session.writeChip(at, cells.data(), count)) return failWith(EIO);
  WindowRecord &changed = session.state().windows[device];
  // The data length only grows, up to the furthest end written.
  changed.dataLength = static_cast<uint32_t>(std::max<uint64_t>(changed.dataLength, offset + count));
  return static_cast<ssize_t>(count);
}

int deviceRequest(Session &session, int device, bool writable, uint32_t request, void *argument, unsigned long value) {
  if (windowOf(session, device) == nullptr) return failWith(ENXIO);
  // Changes on a descriptor opened without write access fail with EPERM before the argument is
  // looked at.
  if (changesTheChip(request) && !writable) return failWith(EPERM);
  // MTD_VENDOR_FORMAT_CHIP takes a plain value, so only the other requests need a non-null record.
  bool takesRecord = request != MTD_VENDOR_FORMAT_CHIP;
  if (takesRecord && argument == nullptr) return failWith(EFAULT);
  switch (request) {
    case MEMGETINFO: {
      mtd_info_user info{};
      info.type = kNorFlash;
      info.flags = kWriteableFlags;
      info.size = windowOf(session, device)->size;
      info.erasesize = session.view().eraseBlock;
      info.writesize = 1;
      std::memcpy(argument, &info, sizeof info);
      return 0;
    }
    case MEMERASE:
      return eraseRange(session, device, *static_cast<const erase_info_user *>(argument));
    case MEMLOCK:
      return lockRange(session, device, *static_cast<const erase_info_user *>(argument), 1);
    case MEMUNLOCK:
      return lockRange(session, device, *static_cast<const erase_info_user *>(argument), 0);
    case MTD_VENDOR_SET_PARTITION:
      return movePartition(session, device, *static_cast<const MTDPartitionWindow *>(argument));
    case MTD_VENDOR_SET_FIS_ENTRY:
      return rewriteFISEntry(session, device, *static_cast<const FISEntryRequest *>(argument));
  }
  // The single-chip requests exist only on the chip's first device.
  if (device != 0) return failWith(ENOTTY);
  switch (request) {
    case MTD_VENDOR_FORMAT_CHIP:
      return formatChip(session, value);
    case MTD_VENDOR_PARTITION_CHIP:
      return partitionChip(session, static_cast<const uint32_t *>(argument));
    case MTD_VENDOR_READ_CHIP_TABLE:
      readChipTable(session, static_cast<MTDChipPartition *>(argument));
      return 0;
  }
  // Any request not handled above fails with ENOTTY.
  return failWith(ENOTTY);
}

}  // namespace flashsim
