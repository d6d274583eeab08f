// The byte pipe under the HTTP client: one TCP connection to a host and port.
// The Winsock socket client is the real one; tests, the fuzz target and the
// benchmark plug in connections that replay bytes from memory.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class StreamConnection {
 public:
  virtual ~StreamConnection() = default;

  // 0 when connected, -1 when the host is unknown, refuses, does not
  // accept within kConnectTimeoutMs or the connection was shut down.
  virtual int Connect() = 0;
  // One send of length bytes; the count sent, or a negative value on failure.
  virtual int SendBytes(const char *data, int length) = 0;
  // One receive of up to capacity bytes: the count received, 0 when the
  // peer closed, a negative value on failure (including a receive time-out).
  virtual int Receive(char *buffer, int capacity) = 0;
  // The system's error number of the last failed call.
  virtual int LastError() const = 0;
  // Ends a connect, send or receive waiting in another thread (within a
  // short slice, whatever the peer does) and every later one. The only
  // operation that may be called while another thread uses the connection.
  virtual void Shutdown() = 0;
};

// Makes the connection for one host and port; it may throw when the
// networking layer cannot start or make a socket.
using ConnectionFactory = std::function<std::unique_ptr<StreamConnection>(const std::string &host, int port)>;

// How long a receive waits for the peer before it fails.
inline constexpr int kDefaultReceiveTimeoutMs = 10000;
// How long a connect waits for the peer to accept.
inline constexpr int kConnectTimeoutMs = 5000;

// Winsock TCP connections (defined in the Windows build only). Every wait
// of theirs (connect, send, receive) also ends at the deadline, so that a
// peer that trickles bytes cannot stretch an exchange past it.
ConnectionFactory SocketConnections(
    int receiveTimeoutMs = kDefaultReceiveTimeoutMs,
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());
