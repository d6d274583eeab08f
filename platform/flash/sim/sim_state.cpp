#include "sim_state.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace flashsim {
namespace {

[[noreturn]] void fail(const std::string &what) {
  throw std::system_error(errno, std::generic_category(), "flash simulator: " + what);
}

bool readAll(int fd, void *buffer, size_t length, off_t offset) {
  auto *bytes = static_cast<uint8_t *>(buffer);
  while (length > 0) {
    ssize_t got = pread(fd, bytes, length, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    length -= static_cast<size_t>(got);
    offset += got;
  }
  return true;
}

bool writeAll(int fd, const void *buffer, size_t length, off_t offset) {
  const auto *bytes = static_cast<const uint8_t *>(buffer);
  while (length > 0) {
    ssize_t put = pwrite(fd, bytes, length, offset);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    length -= static_cast<size_t>(put);
    offset += put;
  }
  return true;
}

size_t blockCount(const StateRecord &state) { return state.chipSize / state.eraseBlock; }

}  // namespace

bool insideChip(const StateRecord &state, uint32_t start, uint64_t length) {
  return start >= state.chipBase && uint64_t{start} - state.chipBase + length <= state.chipSize;
}

void Session::create(const std::filesystem::path &folder, const Geometry &geometry) {
  if (geometry.eraseBlock == 0 || geometry.chipSize == 0 || geometry.chipSize % geometry.eraseBlock != 0)
    throw std::invalid_argument("flash simulator: the chip must be a whole number of erase blocks");
  std::filesystem::create_directories(folder);
  StateRecord state{};
  state.magic = kStateMagic;
  state.chipBase = geometry.chipBase;
  state.chipSize = geometry.chipSize;
  state.eraseBlock = geometry.eraseBlock;
  state.kindError = ENOSYS;  // a kernel without the flash-kind call
  state.flip.device = -1;
  std::vector<uint8_t> locks(blockCount(state), 1);
  std::vector<uint8_t> erased(geometry.chipSize, 0xFF);

  int chip = open((folder / "chip").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (chip < 0) fail("create chip");
  bool chipWritten = writeAll(chip, erased.data(), erased.size(), 0);
  close(chip);
  int record = open((folder / "state").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (record < 0) fail("create state");
  bool stateWritten =
      writeAll(record, &state, sizeof state, 0) && writeAll(record, locks.data(), locks.size(), sizeof state);
  close(record);
  int journal = open((folder / "journal").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (journal >= 0) close(journal);
  if (!chipWritten || !stateWritten || journal < 0) fail("write the new chip");
}

Session::Session(const std::filesystem::path &folder) : folder_(folder) {
  stateFd_ = open((folder / "state").c_str(), O_RDWR | O_CLOEXEC);
  if (stateFd_ < 0) fail("open state in " + folder.string());
  while (flock(stateFd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(stateFd_);
      fail("lock state");
    }
  }
  if (!readAll(stateFd_, &state_, sizeof state_, 0) || state_.magic != kStateMagic) {
    close(stateFd_);
    errno = EINVAL;
    fail("bad state record");
  }
  locks_.resize(blockCount(state_));
  readAll(stateFd_, locks_.data(), locks_.size(), sizeof state_);
  chipFd_ = open((folder / "chip").c_str(), O_RDWR | O_CLOEXEC);
  if (chipFd_ < 0) {
    close(stateFd_);
    fail("open chip");
  }
}

void Session::flush() {
  if (!dirty_) return;
  writeAll(stateFd_, &state_, sizeof state_, 0);
  writeAll(stateFd_, locks_.data(), locks_.size(), sizeof state_);
  dirty_ = false;
}

Session::~Session() {
  flush();
  close(chipFd_);
  close(stateFd_);  // releases the lock
}

bool Session::readChip(uint64_t offset, void *buffer, size_t length) const {
  if (offset > state_.chipSize || length > state_.chipSize - offset) return false;
  return readAll(chipFd_, buffer, length, static_cast<off_t>(offset));
}

bool Session::writeChip(uint64_t offset, const void *buffer, size_t length) {
  if (offset > state_.chipSize || length > state_.chipSize - offset) return false;
  return writeAll(chipFd_, buffer, length, static_cast<off_t>(offset));
}

void Session::appendJournal(const std::string &line) {
  int fd = open((folder_ / "journal").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::string text = line + "\n";
  if (write(fd, text.data(), text.size()) < 0) {
    // The journal is a test aid; a lost line must not fail the operation.
  }
  close(fd);
}

}  // namespace flashsim
