/*
 * Runs one accepted connection's socket, which it owns and closes. A failed send marks the link
 * broken for good. Wait and Stall sleep or poll in 50 ms slices, so a raised stop flag ends them
 * within one slice.
 */
#include "client_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

constexpr int kSliceMs = 50;

}  // namespace

ClientLink::~ClientLink() {
  if (socket_ >= 0) close(socket_);
}

bool ClientLink::Send(std::string_view bytes) {
  while (!broken_ && !bytes.empty()) {
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, and a partial send leaves the rest
    // for the next turn of the loop.
    const ssize_t sent = send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) {
      broken_ = true;
      break;
    }
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return !broken_;
}

bool ClientLink::Wait(int milliseconds) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < until) {
    if (stopping_) return false;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        std::chrono::milliseconds(kSliceMs), until - std::chrono::steady_clock::now()));
  }
  return !stopping_;
}

void ClientLink::Stall(int limitMs, bool deaf) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  char discard[4096];
  while (!stopping_ && (limitMs < 0 || std::chrono::steady_clock::now() < until)) {
    if (deaf) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kSliceMs));
      continue;
    }
    pollfd waiting{socket_, POLLIN, 0};
    if (poll(&waiting, 1, kSliceMs) <= 0) continue;
    if (recv(socket_, discard, sizeof discard, 0) <= 0) return;
  }
}

void ClientLink::Reset() {
  // A zero-second linger turns close into a reset, and setting the socket to -1 keeps the
  // destructor from closing it again.
  const linger abort{1, 0};
  setsockopt(socket_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  close(socket_);
  socket_ = -1;
}
