// The file-backed flash simulator as tests, the demo and the "/bin/dd"
// stand-in see it: where it lives in a test root, and a Chip handle that
// builds a chip, scripts its answers and faults and inspects it, on the
// simulator folder given (inside the root, or the root's host path).
// Setting up and inspecting through Chip is not counted and not journaled.
#pragma once

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sim_state.h"

namespace flashsim {

// Simulator folder inside the test root, and the marker of a test root.
inline constexpr const char *kFolder = "/.approot/flash";
inline constexpr const char *kTestRootMarker = "/.approot/test-root";

// 0 to 7 for "/dev/mtd0" to "/dev/mtd7", else -1.
int deviceIndexOf(const char *path);

struct Window {
  uint32_t start = 0;  // flash address
  uint32_t size = 0;
  bool operator==(const Window &) const = default;
};

class Chip {
 public:
  // Makes a new erased chip with every block locked and no devices.
  static Chip create(const std::filesystem::path &folder, const Geometry &geometry);
  // Opens the simulator already in folder.
  explicit Chip(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Devices and their windows.
  void setWindow(int device, Window window);
  std::optional<Window> window(int device) const;
  // The data length the single chip's table reports for a device.
  void setDataLength(int device, uint32_t length);
  uint32_t dataLength(int device) const;
  uint32_t chipBase() const;
  uint32_t chipSize() const;

  // Bytes by flash address, or of a device's whole window.
  std::vector<uint8_t> read(uint32_t address, uint32_t length) const;
  void write(uint32_t address, const std::vector<uint8_t> &bytes);  // plain store, no NOR rule
  std::vector<uint8_t> image() const;
  std::vector<uint8_t> deviceBytes(int device) const;
  bool locked(uint32_t address) const;
  void setAllLocks(bool locked);

  // Scripted kernel answers: system call 401 (flags, or the errno it fails
  // with) and 405 (errno for freeing and for allocating, 0 for success).
  void answerFlashKind(uint32_t flags, int error = 0);
  void answerDriverBuffer(int freeError, int allocateError);

  // Faults: the nth operation of a kind on device fails with error; the byte
  // at offset of device reads back with mask xor-ed, times times; the power
  // fails at the nth counted operation (1-based, 0 never).
  void failNth(OpKind kind, int device, uint32_t nth, int error = EIO);
  void flipOnRead(int device, uint32_t offset, uint8_t mask, uint32_t times = 1);
  void cutPowerAt(uint64_t operation);
  bool powerFailed() const;
  // Power on again after a cut: no cut pending, the chip answers again.
  void restorePower();

  // Operations counted so far (all, or of one kind on one device, as
  // failNth counts them), and the journal lines.
  uint64_t operations() const;
  uint32_t operations(OpKind kind, int device) const;
  std::vector<std::string> journal() const;

 private:
  std::filesystem::path folder_;
};

}  // namespace flashsim
