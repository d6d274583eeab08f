#include "smtp_connection.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace veltsmtp {

namespace {

constexpr int kConnectMilliseconds = 10'000;
constexpr int kIoSeconds = 30;
// A reply longer than this is no SMTP reply.
constexpr size_t kReplyLimit = 64 * 1024;

int ConnectWithin(const addrinfo &address) {
  int fd = socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address.ai_protocol);
  if (fd < 0) return -1;
  if (connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
    pollfd waiting{fd, POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof error;
    if (errno != EINPROGRESS || poll(&waiting, 1, kConnectMilliseconds) != 1 ||
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
      close(fd);
      return -1;
    }
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  timeval limit{kIoSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  return fd;
}

}  // namespace

Connection::~Connection() {
  if (fd_ >= 0) close(fd_);
}

std::string Connection::open(const std::string &server, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  std::string service = std::to_string(port);
  if (getaddrinfo(server.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr)
    return "Cannot resolve the SMTP server " + server;
  for (addrinfo *address = found; address != nullptr && fd_ < 0; address = address->ai_next)
    fd_ = ConnectWithin(*address);
  freeaddrinfo(found);
  if (fd_ < 0) return "Cannot connect to the SMTP server " + server + " port " + service;
  return "";
}

bool Connection::send(const std::string &text) {
  for (size_t sent = 0; sent < text.size();) {
    ssize_t written = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (written <= 0) return false;
    sent += static_cast<size_t>(written);
  }
  return true;
}

Reply Connection::read() {
  Reply reply;
  for (;;) {
    size_t end = pending_.find('\n');
    if (end == std::string::npos) {
      if (pending_.size() > kReplyLimit) return {};
      char buffer[4096];
      ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0) return {};
      pending_.append(buffer, static_cast<size_t>(got));
      continue;
    }
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 3 || std::strspn(line.c_str(), "0123456789") < 3) return {};
    std::string text = line.size() > 4 ? line.substr(4) : "";
    reply.lines += text + "\n";
    if (line.size() > 3 && line[3] == '-') continue;
    reply.code = std::atoi(line.substr(0, 3).c_str());
    reply.text = text;
    return reply;
  }
}

}  // namespace veltsmtp
