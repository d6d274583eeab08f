/*
 * Builds a factory that makes one SocketClient per host and port, each with the captured time-out
 * and deadline.
 */
#include <memory>

#include "socket.h"
#include "stream_connection.h"

ConnectionFactory SocketConnections(int receiveTimeoutMs, std::chrono::steady_clock::time_point deadline) {
  return [receiveTimeoutMs, deadline](const std::string &host, int port) -> std::unique_ptr<StreamConnection> {
    return std::make_unique<SocketClient>(host, port, receiveTimeoutMs, deadline);
  };
}
