/*
 * Runs one SMTP connection over a non-blocking TCP socket. open resolves the server, tries each
 * address until one connects within kConnectSeconds, and starts the exchange deadline, so it must
 * come first. send and read both wait through wait(), which polls for at most kIoSeconds and never
 * past that deadline. read splits replies into lines from pending_, which keeps bytes received
 * beyond one reply for the next read.
 */
#include "smtp_connection.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "smtp_limits.h"

namespace veltsmtp {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;

// A non-blocking socket connected to address within the time limit.
int ConnectWithin(const addrinfo &address) {
  // Non-blocking, so connect returns EINPROGRESS and poll can bound the wait; CLOEXEC keeps the
  // socket out of any exec'd child.
  int fd = socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address.ai_protocol);
  if (fd < 0) return -1;
  if (connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
    pollfd waiting{fd, POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof error;
    // Any connect error other than EINPROGRESS fails at once. After POLLOUT, SO_ERROR tells
    // whether the connection actually succeeded, for example that it was not refused.
    if (errno != EINPROGRESS || poll(&waiting, 1, kConnectSeconds * 1000) != 1 ||
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
      close(fd);
      return -1;
    }
  }
  return fd;
}

Reply NoReply(std::string problem) {
  Reply reply;
  reply.problem = std::move(problem);
  return reply;
}

}  // namespace

Connection::~Connection() {
  if (fd_ >= 0) close(fd_);
}

std::string Connection::open(const std::string &server, int port) {
  end_ = steady_clock::now() + seconds(kExchangeSeconds);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  std::string service = std::to_string(port);
  if (getaddrinfo(server.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr)
    return "Cannot resolve the SMTP server " + server;
  // The loop stops at the first address that connects, because fd_ is then no longer negative.
  for (addrinfo *address = found; address != nullptr && fd_ < 0; address = address->ai_next)
    fd_ = ConnectWithin(*address);
  freeaddrinfo(found);
  if (fd_ < 0) return "Cannot connect to the SMTP server " + server + " port " + service;
  return "";
}

bool Connection::wait(short events) {
  // Rounded up: a poll that times out at the exchange's end returns at or
  // after it, and the reply is said to be late for the exchange, not the step.
  auto left = std::chrono::ceil<milliseconds>(end_ - steady_clock::now());
  // Example: 100 of the 120 exchange seconds are gone, so left is 20000 ms and the limit is
  // min(20000, 30000) = 20000. Once the deadline has passed, limit is at most 0, poll is skipped
  // and the call fails with exchangeOver_ true.
  int limit = static_cast<int>(std::min<milliseconds::rep>(left.count(), kIoSeconds * 1000));
  pollfd waiting{fd_, events, 0};
  int ready = 0;
  // A signal that interrupts poll makes it poll again.
  while (limit > 0 && (ready = poll(&waiting, 1, limit)) < 0 && errno == EINTR) {
  }
  if (ready == 1) return true;
  // Set on every failed wait, so read can tell a missed exchange deadline from a silent step.
  exchangeOver_ = steady_clock::now() >= end_;
  return false;
}

bool Connection::send(const std::string &text) {
  for (size_t sent = 0; sent < text.size();) {
    if (!wait(POLLOUT)) return false;
    // MSG_NOSIGNAL makes a closed peer an error return rather than a SIGPIPE. A partial write
    // advances sent, and the rest goes after the next wait.
    ssize_t written = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (written < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (written <= 0) return false;
    sent += static_cast<size_t>(written);
  }
  return true;
}

Reply Connection::read() {
  Reply reply;
  size_t replyBytes = 0, replyLines = 0;
  for (;;) {
    size_t end = pending_.find('\n');
    if (end == std::string::npos) {
      // Checked before waiting for more data, so a line with no newline cannot grow pending_ past
      // the limit.
      if (replyBytes + pending_.size() > kReplyBytes) return NoReply("Too long a reply");
      if (!wait(POLLIN))
        return NoReply(exchangeOver_ ? "No reply within the exchange's " + std::to_string(kExchangeSeconds) + " seconds"
                                     : "No reply");
      char buffer[4096];
      ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (got <= 0) return NoReply("No reply");
      pending_.append(buffer, static_cast<size_t>(got));
      continue;
    }
    // Each line counts with its "\n": three 100-byte lines add up to 303.
    replyBytes += end + 1;
    if (replyBytes > kReplyBytes || ++replyLines > kReplyLines) return NoReply("Too long a reply");
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A line must start with three digits, such as "250" or "250 OK".
    if (line.size() < 3 || std::strspn(line.c_str(), "0123456789") < 3) return NoReply("No reply");
    // The text after the code and its separator: "250-SIZE 1000" gives "SIZE 1000", a bare "250"
    // gives "".
    std::string text = line.size() > 4 ? line.substr(4) : "";
    reply.lines += text + "\n";
    // A '-' after the code marks a continuation line. Only the last line, e.g. "250 OK", sets code
    // and text.
    if (line.size() > 3 && line[3] == '-') continue;
    reply.code = std::atoi(line.substr(0, 3).c_str());
    reply.text = text;
    return reply;
  }
}

}  // namespace veltsmtp
