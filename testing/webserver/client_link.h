// The server's side of one accepted connection: sending that notices a gone
// peer, waits that end early when the server stops, and the ways a fault
// scenario leaves the connection (stall, reset).
#pragma once

#include <atomic>
#include <string_view>

class ClientLink {
 public:
  ClientLink(int socket, const std::atomic<bool> &stopping) : socket_(socket), stopping_(stopping) {}
  ~ClientLink();
  ClientLink(const ClientLink &) = delete;
  ClientLink &operator=(const ClientLink &) = delete;

  int socket() const { return socket_; }
  // False once the peer is gone; later sends do nothing.
  bool Send(std::string_view bytes);
  // False when the server stops during the wait.
  bool Wait(int milliseconds) const;
  // Keeps the connection open and silent until the peer closes it, the
  // server stops or, when limitMs is not negative, that time has passed.
  // A deaf stall reads nothing and so does not notice the peer's close
  // either, as an appliance whose server was stopped whole.
  void Stall(int limitMs = -1, bool deaf = false);
  // Ends the connection with a reset instead of an orderly close.
  void Reset();

 private:
  int socket_;
  const std::atomic<bool> &stopping_;
  bool broken_ = false;
};
