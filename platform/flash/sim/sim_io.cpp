// The simulator backend of the flash layer. "/dev/mtd0" to "/dev/mtd7" are
// windows of the chip kept under "/.approot/flash/" in the test root; other
// paths and descriptors go to the system. A simulated device's descriptor is
// a real descriptor of the chip image (so its number is the system's, 0
// included) with the device and position remembered here.
#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <string_view>

#include "flash/flash_io.h"
#include "flash_sim.h"
#include "sim_engine.h"

namespace {

using flashsim::OpKind;
using flashsim::Session;

struct OpenDevice {
  int device;
  bool readable;
  bool writable;
  uint64_t position = 0;
};

std::map<int, OpenDevice> &openDevices() {
  static std::map<int, OpenDevice> devices;
  return devices;
}

// The simulator runs only inside a test root: on an appliance these calls
// must never pretend to have written the flash.
void requireTestRoot() {
  static bool checked = false;
  if (checked) return;
  if (access(flashsim::kTestRootMarker, F_OK) != 0) {
    std::fprintf(stderr, "flash simulator: refusing to run outside a test root (%s is missing)\n",
                 flashsim::kTestRootMarker);
    syslog(LOG_ERR, "flash simulator: refusing to run outside a test root");
    _exit(125);
  }
  checked = true;
}

}  // namespace

// Test programs that drive the simulator from the host (they set up chips and
// run bodies inside a test root) define this; any other program linked with
// the simulator refuses to start outside a test root, before it does anything.
extern "C" const int flash_simulator_driven_from_host __attribute__((weak));

__attribute__((constructor)) static void RefuseToStartOutsideATestRoot() {
  if (&flash_simulator_driven_from_host == nullptr) requireTestRoot();
}

namespace {

// The record of a request, for its journal line (" start=0x0 length=0x10000").
std::string describeArgument(uint32_t request, const void *argument) {
  if (argument == nullptr) return "";
  char text[64] = "";
  if (request == MEMERASE || request == MEMLOCK || request == MEMUNLOCK || request == MTD_VENDOR_SET_PARTITION) {
    const auto *range = static_cast<const uint32_t *>(argument);
    std::snprintf(text, sizeof text, " start=0x%X length=0x%X", range[0], range[1]);
  } else if (request == MTD_VENDOR_SET_FIS_ENTRY) {
    const char *name = static_cast<const char *>(argument);
    std::snprintf(text, sizeof text, " name=%.16s", name);
  }
  return text;
}

std::string hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

// Runs one counted operation in a session: the injected fault or the power
// cut first, then the operation, then its journal line.
template <typename Operation>
long counted(OpKind kind, int device, const std::string &what, Operation operation) {
  requireTestRoot();
  try {
    Session session(flashsim::kFolder);
    if (int injected = flashsim::beginOperation(session, kind, device, what)) {
      flashsim::journal(session, what + " (injected)", -1, injected);
      errno = injected;
      return -1;
    }
    long result = operation(session);
    int error = errno;
    flashsim::journal(session, what, result, error);
    errno = error;
    return result;
  } catch (const std::exception &failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    errno = EIO;
    return -1;
  }
}

OpenDevice *simulated(int fd) {
  auto found = openDevices().find(fd);
  return found == openDevices().end() ? nullptr : &found->second;
}

std::string deviceName(int device) { return "mtd" + std::to_string(device); }

OpKind kindOf(uint32_t request) { return request == MEMERASE ? OpKind::Erase : OpKind::Request; }

}  // namespace

namespace flashsim {

int deviceIndexOf(const char *path) {
  std::string_view text(path);
  constexpr std::string_view prefix = "/dev/mtd";
  if (text.size() != prefix.size() + 1 || !text.starts_with(prefix)) return -1;
  char digit = text.back();
  return digit >= '0' && digit < '0' + kDevices ? digit - '0' : -1;
}

}  // namespace flashsim

int FlashOpen(const char *path, int flags, mode_t mode) {
  int device = path ? flashsim::deviceIndexOf(path) : -1;
  if (device < 0) return open(path, flags | O_LARGEFILE, mode);
  int access = flags & O_ACCMODE;
  std::string what = std::string("open ") + path + (access == O_RDONLY ? " r" : access == O_WRONLY ? " w" : " rw");
  requireTestRoot();
  // Taken first, so that the descriptor is the lowest free one, as a real
  // open would give.
  int fd = open((std::string(flashsim::kFolder) + "/chip").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  long result = counted(OpKind::Request, -1, what, [&](Session &session) -> long {
    if (!session.view().windows[device].present) {
      errno = ENXIO;
      return -1;
    }
    return fd;
  });
  if (result < 0) {
    int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  openDevices()[fd] = OpenDevice{device, access != O_WRONLY, access != O_RDONLY};
  return fd;
}

ssize_t FlashRead(int fd, void *buffer, size_t length) {
  OpenDevice *open = simulated(fd);
  if (open == nullptr) return read(fd, buffer, length);
  if (!open->readable) {
    errno = EBADF;
    return -1;
  }
  std::string what = "read " + deviceName(open->device) + " at " + hex(open->position) + " " + std::to_string(length);
  long got = counted(OpKind::Read, open->device, what, [&](Session &session) -> long {
    return flashsim::readWindow(session, open->device, open->position, buffer, length);
  });
  if (got > 0) open->position += static_cast<uint64_t>(got);
  return got;
}

ssize_t FlashWrite(int fd, const void *buffer, size_t length) {
  OpenDevice *open = simulated(fd);
  if (open == nullptr) return write(fd, buffer, length);
  if (!open->writable) {
    errno = EBADF;
    return -1;
  }
  std::string what = "write " + deviceName(open->device) + " at " + hex(open->position) + " " + std::to_string(length);
  long put = counted(OpKind::Write, open->device, what, [&](Session &session) -> long {
    return flashsim::programWindow(session, open->device, open->position, buffer, length);
  });
  if (put > 0) open->position += static_cast<uint64_t>(put);
  return put;
}

int64_t FlashSeek(int fd, int64_t offset, int whence) {
  OpenDevice *open = simulated(fd);
  if (open == nullptr) return lseek64(fd, offset, whence);
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(open->position) : -1;
  if (base < 0 || base + offset < 0) {
    errno = EINVAL;
    return -1;
  }
  open->position = static_cast<uint64_t>(base + offset);
  return base + offset;
}

int FlashClose(int fd) {
  openDevices().erase(fd);
  return close(fd);
}

namespace {

// One request on a simulated device: a record (argument) or a plain value.
int simulatedRequest(int fd, uint32_t request, void *argument, unsigned long value, const std::string &detail) {
  OpenDevice *open = simulated(fd);
  if (open == nullptr) {
    errno = ENOTTY;
    return -1;
  }
  std::string what = "ioctl " + deviceName(open->device) + " " + hex(request) + detail;
  return static_cast<int>(counted(kindOf(request), open->device, what, [&](Session &session) -> long {
    return flashsim::deviceRequest(session, open->device, open->writable, request, argument, value);
  }));
}

}  // namespace

int FlashIoctl(int fd, uint32_t request, void *argument) {
  return simulatedRequest(fd, request, argument, 0, describeArgument(request, argument));
}

int FlashIoctlValue(int fd, uint32_t request, unsigned long value) {
  return simulatedRequest(fd, request, nullptr, value, " " + std::to_string(value));
}

int FlashQueryKind(uint32_t *flags) {
  return static_cast<int>(counted(OpKind::Request, -1, "syscall 401", [&](Session &session) -> long {
    const flashsim::StateRecord &state = session.view();
    if (state.kindError != 0) {
      errno = state.kindError;
      return -1;
    }
    if (flags == nullptr) {
      errno = EFAULT;
      return -1;
    }
    *flags = state.kindFlags;
    return 0;
  }));
}

int FlashDriverBuffer(int allocate) {
  std::string what = "syscall 405 " + std::to_string(allocate);
  return static_cast<int>(counted(OpKind::Request, -1, what, [&](Session &session) -> long {
    int error = session.view().bufferError[allocate == 1 ? 1 : 0];
    if (error != 0) {
      errno = error;
      return -1;
    }
    return 0;
  }));
}
