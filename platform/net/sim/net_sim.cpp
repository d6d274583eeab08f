// The simulator backend of the network layer: sockets are descriptors of
// "/dev/null" remembered here; requests on them answer from the interface
// table under "/.approot/net/", which one flock serialises between
// processes; the texts are served from memory.
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "net/net_io.h"
#include "net_sim.h"

namespace {

// Holds the descriptors NetSocket has handed out; NetIoctl refuses any other with EBADF, and
// NetClose forgets them.
std::set<int> &openSockets() {
  static std::set<int> sockets;
  return sockets;
}

// On an appliance these calls must never pretend to have changed a link.
void requireTestRoot() {
  // The marker is checked once per process; when it is missing, the process ends with status 125
  // instead of answering.
  static bool checked = false;
  if (checked) return;
  if (access(netsim::kTestRootMarker, F_OK) != 0) {
    std::fprintf(stderr, "network simulator: refusing to run outside a test root (%s is missing)\n",
                 netsim::kTestRootMarker);
    syslog(LOG_ERR, "network simulator: refusing to run outside a test root");
    _exit(125);
  }
  checked = true;
}

std::string inFolder(const std::string &name) { return std::string(netsim::kFolder) + "/" + name; }

// Appends one line per request, opening with close-on-exec; if the file can't be opened, the line
// is dropped without error.
void journal(const std::string &line) {
  std::FILE *file = std::fopen(inFolder("journal").c_str(), "ae");
  if (file == nullptr) return;
  std::fprintf(file, "%s\n", line.c_str());
  std::fclose(file);
}

// Only allowed requests reach this, so the default case stands for SIOCETHTOOL.
const char *requestName(unsigned long request) {
  switch (request) {
    case SIOCGIFFLAGS:
      return "SIOCGIFFLAGS";
    case SIOCGIFHWADDR:
      return "SIOCGIFHWADDR";
    case SIOCGIFADDR:
      return "SIOCGIFADDR";
    case SIOCGIFNETMASK:
      return "SIOCGIFNETMASK";
    case SIOCGIFMTU:
      return "SIOCGIFMTU";
    case SIOCSIFMTU:
      return "SIOCSIFMTU";
    default:
      return "SIOCETHTOOL";
  }
}

// The state file held under an exclusive flock for one operation; a change
// is written back when the operation ends.
class LockedState {
 public:
  // Without the state file, fd_ stays -1 and present() is false, so find and fault return nothing;
  // otherwise the exclusive flock is held until the destructor closes the descriptor.
  LockedState() {
    fd_ = open(inFolder("state").c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) return;
    flock(fd_, LOCK_EX);
    // A short read or a wrong magic leaves the state treated as absent, though the lock is still
    // held.
    present_ = pread(fd_, &state_, sizeof state_, 0) == sizeof state_ && state_.magic == netsim::kStateMagic;
  }
  ~LockedState() {
    if (fd_ < 0) return;
    // Only a changed state is written back, and that happens before close releases the lock.
    if (dirty_ && pwrite(fd_, &state_, sizeof state_, 0) != sizeof state_)
      syslog(LOG_ERR, "network simulator: cannot write the state back");
    close(fd_);
  }
  LockedState(const LockedState &) = delete;
  LockedState &operator=(const LockedState &) = delete;

  bool present() const { return present_; }
  netsim::StateRecord &state() { return state_; }
  void changed() { dirty_ = true; }

  netsim::InterfaceRecord *find(const char *name) {
    if (!present_) return nullptr;
    // interfaceCount comes from the file, so kMaxInterfaces keeps the loop inside the array even
    // if the count is larger.
    for (uint32_t i = 0; i < state_.interfaceCount && i < netsim::kMaxInterfaces; ++i)
      if (std::strncmp(state_.interfaces[i].name, name, IFNAMSIZ) == 0) return &state_.interfaces[i];
    return nullptr;
  }

  // The errno of an injected fault for this operation, or 0.
  int fault(netsim::FaultKind kind, const char *target, uint32_t request = 0) {
    if (!present_) return 0;
    for (uint32_t i = 0; i < state_.faultCount && i < netsim::kMaxFaults; ++i) {
      netsim::FaultRecord &fault = state_.faults[i];
      if (fault.kind != kind || (kind == netsim::FaultKind::Request && fault.request != request)) continue;
      if (fault.target[0] != '\0' && std::strncmp(fault.target, target, sizeof fault.target) != 0) continue;
      dirty_ = true;
      if (++fault.seen == fault.nth) return fault.error;
    }
    return 0;
  }

 private:
  int fd_ = -1;
  bool present_ = false;
  bool dirty_ = false;
  netsim::StateRecord state_{};
};

void putAddress(ifreq *request, uint32_t address) {
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_addr.s_addr = address;
  std::memcpy(&request->ifr_addr, &in, sizeof in);
}

// Answers one request on interface; the errno, or 0.
int answer(netsim::InterfaceRecord &interface, unsigned long request, ifreq *ifr, LockedState &locked,
           std::string *detail) {
  switch (request) {
    case SIOCGIFFLAGS:
      ifr->ifr_flags = static_cast<short>(interface.flags);
      return 0;
    case SIOCGIFHWADDR:
      if (!interface.hasHardwareAddress) return EADDRNOTAVAIL;
      ifr->ifr_hwaddr.sa_family = 1;  // ARPHRD_ETHER
      std::memcpy(ifr->ifr_hwaddr.sa_data, interface.hardwareAddress, 6);
      return 0;
    case SIOCGIFADDR:
    case SIOCGIFNETMASK:
      // An address of 0 means the interface has none, so both the address and the netmask requests
      // fail.
      if (interface.address == 0) return EADDRNOTAVAIL;
      putAddress(ifr, request == SIOCGIFADDR ? interface.address : interface.netmask);
      return 0;
    case SIOCGIFMTU:
      ifr->ifr_mtu = interface.mtu;
      return 0;
    case SIOCSIFMTU:
      *detail = " " + std::to_string(ifr->ifr_mtu);
      // A value outside mtuMin..mtuMax fails with EINVAL and leaves the table as it was; with a
      // range of 68 to 9000, 9001 is refused.
      if (ifr->ifr_mtu < interface.mtuMin || ifr->ifr_mtu > interface.mtuMax) return EINVAL;
      interface.mtu = ifr->ifr_mtu;
      locked.changed();
      return 0;
    default: {  // SIOCETHTOOL
      // ifr_data points at the caller's ethtool_cmd. Only ETHTOOL_GSET is answered, and a non-zero
      // ethtoolError fails it with that errno.
      auto *command = reinterpret_cast<ethtool_cmd *>(ifr->ifr_data);
      if (command == nullptr) return EFAULT;
      if (command->cmd != ETHTOOL_GSET) return EOPNOTSUPP;
      if (interface.ethtoolError != 0) return interface.ethtoolError;
      ethtool_cmd_speed_set(command, static_cast<uint32_t>(interface.speed));
      command->duplex = static_cast<uint8_t>(interface.duplex);
      return 0;
    }
  }
}

// A text held in memory, read through stdio; reads fail when failRead.
struct Text {
  std::string content;
  size_t position = 0;
  int readError = 0;
};

// Serves content from position onward and returns 0 at the end, which stdio reads as end of file;
// a non-zero readError fails every read.
ssize_t readText(void *cookie, char *buffer, size_t size) {
  auto *text = static_cast<Text *>(cookie);
  if (text->readError != 0) {
    errno = text->readError;
    return -1;
  }
  size_t count = std::min(size, text->content.size() - text->position);
  std::memcpy(buffer, text->content.data() + text->position, count);
  text->position += count;
  return static_cast<ssize_t>(count);
}

// fclose calls this, which frees the Text.
int closeText(void *cookie) {
  delete static_cast<Text *>(cookie);
  return 0;
}

// fopencookie takes over text, which closeText frees. If fopencookie fails, the text is freed
// here. With no write or seek function, the stream is read-only.
std::FILE *openText(std::string content, int readError) {
  cookie_io_functions_t functions{readText, nullptr, nullptr, closeText};
  auto *text = new Text{std::move(content), 0, readError};
  std::FILE *file = fopencookie(text, "r", functions);
  if (file == nullptr) delete text;
  return file;
}

// Reads the whole file as bytes and returns false only when it can't be opened.
bool readWhole(const std::string &path, std::string *content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream whole;
  whole << in.rdbuf();
  *content = whole.str();
  return true;
}

// "/proc/net/dev" as the kernel writes it, with every interface of the table.
std::string netDevText(LockedState &locked) {
  std::string text =
      "Inter-|   Receive                                                |  Transmit\n"
      " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls "
      "carrier compressed\n";
  if (!locked.present()) return text;
  for (uint32_t i = 0; i < locked.state().interfaceCount && i < netsim::kMaxInterfaces; ++i) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "%6.16s:       0       0    0    0    0     0          0         0        0       0    0    0    0   "
                  "  0       0          0\n",
                  locked.state().interfaces[i].name);
    text += line;
  }
  return text;
}

}  // namespace

int NetSocket() {
  requireTestRoot();
  LockedState locked;
  // A Socket fault fails the call the way socket(2) fails, with errno set and -1 returned.
  if (int error = locked.fault(netsim::FaultKind::Socket, "")) {
    errno = error;
    return -1;
  }
  int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) openSockets().insert(fd);
  return fd;
}

int NetIoctl(int fd, unsigned long request, void *argument) {
  // The argument is checked before the descriptor, so a null argument gives EINVAL even on an
  // unknown descriptor.
  if (!NetRequestAllowed(request) || argument == nullptr) {
    errno = EINVAL;
    return -1;
  }
  if (openSockets().count(fd) == 0) {
    errno = EBADF;
    return -1;
  }
  auto *ifr = static_cast<ifreq *>(argument);
  // ifr_name need not end in a zero; copying IFNAMSIZ bytes into a buffer one longer keeps name
  // terminated.
  char name[IFNAMSIZ + 1] = {};
  std::memcpy(name, ifr->ifr_name, IFNAMSIZ);
  LockedState locked;
  std::string detail;
  // A request fault fires before the lookup, so it can fail a request for a name that isn't in the
  // table.
  int error = locked.fault(netsim::FaultKind::Request, name, static_cast<uint32_t>(request));
  if (error == 0) {
    netsim::InterfaceRecord *interface = locked.find(name);
    error = interface == nullptr ? ENODEV : answer(*interface, request, ifr, locked, &detail);
  }
  // Each allowed request on a known descriptor leaves one line, such as "SIOCSIFMTU eth0 9000 ok"
  // or "SIOCGIFADDR eth1 EADDRNOTAVAIL".
  journal(std::string(requestName(request)) + " " + name + detail + " " + (error == 0 ? "ok" : strerrorname_np(error)));
  if (error != 0) {
    errno = error;
    return -1;
  }
  return 0;
}

// fd is forgotten even when close fails.
int NetClose(int fd) {
  openSockets().erase(fd);
  return close(fd);
}

std::FILE *NetOpenText(const char *path) {
  requireTestRoot();
  const size_t bondingLength = std::strlen(kNetBondingFolder);
  bool netDev = path != nullptr && std::strcmp(path, kNetDevText) == 0;
  bool bonding = path != nullptr && std::strncmp(path, kNetBondingFolder, bondingLength) == 0;
  if (!netDev && !bonding) {
    errno = EINVAL;
    return nullptr;
  }
  // Faults aim at the device text as "dev" and at a bond by the name after the folder, such as
  // "bond0" for /proc/net/bonding/bond0.
  std::string target = netDev ? "dev" : path + bondingLength;
  LockedState locked;
  if (int error = locked.fault(netsim::FaultKind::TextOpen, target.c_str())) {
    errno = error;
    return nullptr;
  }
  std::string content;
  if (netDev) {
    // A proc-net-dev file in the folder takes the place of the text built from the table.
    if (!readWhole(inFolder("proc-net-dev"), &content)) content = netDevText(locked);
  } else if (target.find('/') != std::string::npos || !readWhole(inFolder("bonding/" + target), &content)) {
    errno = ENOENT;
    return nullptr;
  }
  // A TextRead fault doesn't fail the open; it is stored so that reads of the stream fail with
  // that errno.
  return openText(std::move(content), locked.fault(netsim::FaultKind::TextRead, target.c_str()));
}
