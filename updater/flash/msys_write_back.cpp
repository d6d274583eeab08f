#include "msys_write_back.h"

#include <fcntl.h>
#include <syslog.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fis_flash_internal.h"
#include "flash_plan.h"
#include "msys_flash.h"
#include "saved_copy.h"

namespace {

constexpr int64_t kBlock = kMSysEraseBlock;
// Reads while comparing go in chunks of several blocks.
constexpr int64_t kCompareChunk = 4 * kBlock;

// Which erase blocks of partition on device differ from the saved copy, one
// flag per block of the copy; a partition that cannot be read, or that holds
// more than the copy, differs. false when the copy cannot be read.
bool DifferingBlocks(const std::string &copy, const std::string &device, std::vector<bool> &differs) {
  FlashDescriptor saved(copy.c_str(), O_RDONLY);
  if (!saved.open()) return false;
  FlashDescriptor partition(device.c_str(), O_RDONLY);
  bool readable = partition.open();
  std::vector<char> expected(kCompareChunk), actual(kCompareChunk);
  differs.clear();
  for (;;) {
    ssize_t got = UPDTReadUpTo(saved.fd(), expected.data(), expected.size());
    if (got < 0) return false;
    // One byte more of the partition than of the copy tells a longer partition.
    size_t wanted = got > 0 ? static_cast<size_t>(got) : 1;
    ssize_t back = readable ? UPDTReadUpTo(partition.fd(), actual.data(), wanted) : -1;
    if (back < 0) readable = false;
    if (got == 0) {
      if (back != 0 && !differs.empty()) differs.back() = true;
      return true;
    }
    for (ssize_t at = 0; at < got; at += kBlock) {
      ssize_t end = std::min<ssize_t>(at + kBlock, got);
      differs.push_back(back < end || std::memcmp(expected.data() + at, actual.data() + at, end - at) != 0);
    }
  }
}

// The bytes at whose end the chip's write can end a partition's data: its
// write size, else a whole erase block.
int64_t WriteUnit(const std::string &device) {
  mtd_info_user info{};
  if (VELTMTDGetDeviceInfo(device.c_str(), &info, sizeof info) != 0 || info.writesize == 0 ||
      kBlock % info.writesize != 0)
    return kBlock;
  return info.writesize;
}

// Writes bytes [from, to) of the copy to the same place of the partition, in
// pieces that do not cross an erase block.
bool WriteRange(int copy, int partition, int64_t from, int64_t to) {
  if (FlashSeek(copy, from, SEEK_SET) != from || FlashSeek(partition, from, SEEK_SET) != from) return false;
  std::vector<char> piece(kBlock);
  for (int64_t at = from; at < to;) {
    size_t wanted = static_cast<size_t>(std::min(kBlock - at % kBlock, to - at));
    if (UPDTReadUpTo(copy, piece.data(), wanted) != static_cast<ssize_t>(wanted) ||
        !FlashWriteAll(partition, piece.data(), wanted))
      return false;
    at += static_cast<int64_t>(wanted);
  }
  return true;
}

// The blocks of copy up to its last one that is not wholly erased (0xFF),
// or -1 when it cannot be read.
int64_t BlocksHoldingData(const std::string &copy) {
  FlashDescriptor saved(copy.c_str(), O_RDONLY);
  if (!saved.open()) return -1;
  std::vector<char> block(kBlock);
  int64_t blocks = 0, holdingData = 0;
  for (;;) {
    ssize_t got = UPDTReadUpTo(saved.fd(), block.data(), block.size());
    if (got < 0) return -1;
    if (got == 0) return holdingData;
    ++blocks;
    if (std::any_of(block.begin(), block.begin() + got, [](char byte) { return byte != '\xFF'; })) holdingData = blocks;
  }
}

// The differing bytes past the data length first, then the data from the
// partition's start: its last write ends the data length.
int WriteBackData(const char *caller, const std::string &copy, const std::string &device, const SavedCopyRecord &record,
                  const std::vector<bool> &differs) {
  int64_t unit = WriteUnit(device);
  int64_t length = std::min((record.dataLength + unit - 1) / unit * unit, record.length);
  // A copy holding data never trades it for a recorded length of 0: it
  // comes back whole, and its length is one write unit.
  if (length == 0) {
    int64_t holdingData = BlocksHoldingData(copy);
    if (holdingData < 0) return -1;
    if (holdingData > 0) length = std::min(unit, record.length);
  }
  syslog(LOG_ERR, "%s(%d): writing [%s] back to [%s], its data of %lld bytes last", caller, __LINE__, copy.c_str(),
         device.c_str(), static_cast<long long>(length));
  // Only an erase gives a partition no data: a copy holding none.
  if (length == 0) return UPDTUnlockAndErase(caller, device.c_str());
  FlashDescriptor saved(copy.c_str(), O_RDONLY);
  FlashDescriptor partition(device.c_str(), O_WRONLY);
  bool written = saved.open() && partition.open();
  for (size_t block = 0; written && block < differs.size(); ++block) {
    int64_t from = std::max(static_cast<int64_t>(block) * kBlock, length);
    int64_t to = std::min(static_cast<int64_t>(block + 1) * kBlock, record.length);
    if (differs[block] && from < to) written = WriteRange(saved.fd(), partition.fd(), from, to);
  }
  written = written && WriteRange(saved.fd(), partition.fd(), 0, length);
  if (!written)
    syslog(LOG_ERR, "%s(%d): cannot write [%s] back to [%s]", caller, __LINE__, copy.c_str(), device.c_str());
  return written ? 0 : -1;
}

// Without a recorded data length: the blocks that hold data, onto a
// partition erased whole, so that the erased tail of a copy is not taken
// for data.
int WriteBackHeldBlocks(const char *caller, const std::string &copy, const std::string &device, bool chipErased) {
  int64_t blocks = BlocksHoldingData(copy);
  if (blocks < 0) return -1;
  if (!chipErased && UPDTUnlockAndErase(caller, device.c_str()) != 0) return -1;
  if (blocks > 0 && UPDTRunDd(caller, copy, device, kMSysEraseBlock, blocks) != 0) return -1;
  return 0;
}

}  // namespace

int UPDTMSysPutBackPartition(const char *caller, int partition, const SavedCopyRecord &record, int64_t chipDataLength,
                             bool chipErased) {
  const char *name = gPatchInfo[partition].name;
  std::string copy = UPDTSavedCopyPath(name);
  std::string device = UPDTMSysDevicePath(partition);
  std::vector<bool> differs;
  if (!DifferingBlocks(copy, device, differs)) {
    syslog(LOG_ERR, "%s(%d): cannot read [%s]", caller, __LINE__, copy.c_str());
    return -1;
  }
  bool lengthAsSaved = record.dataLength < 0 || chipDataLength == record.dataLength;
  if (lengthAsSaved && std::none_of(differs.begin(), differs.end(), [](bool differ) { return differ; })) {
    syslog(LOG_ERR, "%s: [%s] holds what was saved; left alone", caller, name);
    return 0;
  }
  int written = record.dataLength < 0 ? WriteBackHeldBlocks(caller, copy, device, chipErased)
                                      : WriteBackData(caller, copy, device, record, differs);
  if (written != 0) return -1;
  return UPDTCompareSavedCopy(caller, copy, device.c_str(), nullptr, nullptr);
}
