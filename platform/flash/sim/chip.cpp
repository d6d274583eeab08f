/*
 * Implements the Chip handle. Each method opens its own Session on folder_ for the length of the
 * call, reads through view() and lockView(), and makes changes through state() and locks(). Flash
 * addresses are checked against the chip and turned into chip offsets by offsetOf before any byte
 * access. Device numbers are checked against kDevices wherever a method throws out_of_range for
 * them.
 */
#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "flash_sim.h"

namespace flashsim {
namespace {

// Converts an address to an offset within the chip, for example 0x1200 with chipBase 0x1000 gives
// 0x200. A range that is not inside the chip throws instead.
uint64_t offsetOf(const StateRecord &state, uint32_t address, uint32_t length) {
  if (!insideChip(state, address, length)) throw std::out_of_range("flash simulator: address outside the chip");
  return uint64_t{address} - state.chipBase;
}

}  // namespace

Chip Chip::create(const std::filesystem::path &folder, const Geometry &geometry) {
  Session::create(folder, geometry);
  return Chip(folder);
}

void Chip::setWindow(int device, Window window) {
  Session session(folder_);
  if (device < 0 || device >= kDevices) throw std::out_of_range("flash simulator: no such device");
  // Called only to validate that the window lies inside the chip, so a bad window throws before
  // anything changes.
  offsetOf(session.view(), window.start, window.size);
  // Replaces the device's whole record and marks it present.
  session.state().windows[device] = {1, window.start, window.size, 0};
}

std::optional<Window> Chip::window(int device) const {
  Session session(folder_);
  const WindowRecord &record = session.view().windows[device];
  // A device with no window, for example before any setWindow, reads as an empty optional.
  if (!record.present) return std::nullopt;
  return Window{record.start, record.size};
}

void Chip::setDataLength(int device, uint32_t length) {
  Session session(folder_);
  // A data length can only be set on a device that already has a window.
  if (device < 0 || device >= kDevices || !session.view().windows[device].present)
    throw std::out_of_range("flash simulator: no such device");
  session.state().windows[device].dataLength = length;
}

uint32_t Chip::dataLength(int device) const {
  Session session(folder_);
  if (device < 0 || device >= kDevices) throw std::out_of_range("flash simulator: no such device");
  return session.view().windows[device].dataLength;
}

uint32_t Chip::chipBase() const { return Session(folder_).view().chipBase; }
uint32_t Chip::chipSize() const { return Session(folder_).view().chipSize; }

std::vector<uint8_t> Chip::read(uint32_t address, uint32_t length) const {
  Session session(folder_);
  std::vector<uint8_t> bytes(length);
  if (!session.readChip(offsetOf(session.view(), address, length), bytes.data(), length))
    throw std::runtime_error("flash simulator: chip read failed");
  return bytes;
}

void Chip::write(uint32_t address, const std::vector<uint8_t> &bytes) {
  Session session(folder_);
  uint32_t length = static_cast<uint32_t>(bytes.size());
  if (!session.writeChip(offsetOf(session.view(), address, length), bytes.data(), length))
    throw std::runtime_error("flash simulator: chip write failed");
}

// Reads the whole chip, from chipBase for chipSize bytes.
std::vector<uint8_t> Chip::image() const { return read(chipBase(), chipSize()); }

std::vector<uint8_t> Chip::deviceBytes(int device) const {
  std::optional<Window> place = window(device);
  if (!place) throw std::out_of_range("flash simulator: no such device");
  return read(place->start, place->size);
}

bool Chip::locked(uint32_t address) const {
  Session session(folder_);
  // Locks are kept per erase block. For example, a 0x10000 block size and offset 0x25000 give lock
  // index 2.
  return session.lockView()[offsetOf(session.view(), address, 1) / session.view().eraseBlock] != 0;
}

void Chip::setAllLocks(bool locked) {
  Session session(folder_);
  // Sets or clears the lock of every erase block at once.
  std::fill(session.locks().begin(), session.locks().end(), locked ? 1 : 0);
}

void Chip::answerFlashKind(uint32_t flags, int error) {
  Session session(folder_);
  session.state().kindFlags = flags;
  session.state().kindError = error;
}

void Chip::answerDriverBuffer(int freeError, int allocateError) {
  Session session(folder_);
  session.state().bufferError[0] = freeError;
  session.state().bufferError[1] = allocateError;
}

// Takes the first inactive fault slot. When every slot is active the call throws length_error and
// the fault is not recorded.
void Chip::failNth(OpKind kind, int device, uint32_t nth, int error) {
  Session session(folder_);
  for (FaultRecord &fault : session.state().faults) {
    if (!fault.active) {
      fault = {1, kind, device, nth, error};
      return;
    }
  }
  throw std::length_error("flash simulator: too many faults");
}

void Chip::flipOnRead(int device, uint32_t offset, uint8_t mask, uint32_t times) {
  Session session(folder_);
  // Only one flip is held at a time, so a new call replaces the previous one, including its
  // remaining count.
  session.state().flip = {device, offset, mask, times};
}

void Chip::cutPowerAt(uint64_t operation) {
  Session session(folder_);
  // 0 means no cut, and any other value is the 1-based number of the counted operation that loses
  // power.
  session.state().cutAt = operation;
}

void Chip::restorePower() {
  Session session(folder_);
  // Both the pending cut and the dead flag are cleared, so the next operation proceeds normally.
  session.state().cutAt = 0;
  session.state().dead = 0;
  // The processes of before the cut are gone; their numbers may come back.
  std::fill(std::begin(session.state().pids), std::end(session.state().pids), 0);
}

bool Chip::powerFailed() const { return Session(folder_).view().dead != 0; }

uint64_t Chip::operations() const { return Session(folder_).view().requests; }

uint32_t Chip::operations(OpKind kind, int device) const {
  // Indexed by kind and device like failNth's counters, so a fault is scheduled with nth =
  // operations(kind, device) + 1.
  return Session(folder_).view().opCounts[static_cast<int>(kind)][device];
}

std::vector<std::string> Chip::journal() const {
  // A missing journal file simply yields no lines.
  std::ifstream file(folder_ / "journal");
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

}  // namespace flashsim
