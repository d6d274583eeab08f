// Winsock 2 TCP sockets. Every Socket holds one use of Winsock: the first
// use in the process starts it and the last one cleans it up, under one
// process-wide lock, so that sockets made and destroyed by several threads
// never see Winsock stopped under them.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <string>

#include "stream_connection.h"

class Socket {
 public:
  // Throws std::runtime_error "Could not start WSA" or "INVALID_SOCKET".
  Socket();
  virtual ~Socket();
  Socket(const Socket &) = delete;
  Socket &operator=(const Socket &) = delete;

  // One send of length bytes; the send result.
  int SendBytes(const char *data, int length);

  static void StartWinsock();
  static void StopWinsock();

 protected:
  SOCKET m_hSocket = INVALID_SOCKET;
};

// A socket that knows its host and port and connects to them. Connects,
// receives and sends give up after their time-outs, so a silent peer cannot
// hold a thread, and Shutdown ends any of them at once.
class SocketClient : public Socket, public StreamConnection {
 public:
  SocketClient(const std::string &host, int port, int timeoutMs);

  int Connect() override;
  int SendBytes(const char *data, int length) override { return Socket::SendBytes(data, length); }
  int Receive(char *buffer, int capacity) override;
  int LastError() const override;
  void Shutdown() override;

 private:
  // Waits for a non-blocking connect in short slices, so that Shutdown
  // ends it: 0 when connected.
  int AwaitConnect();

  std::string m_strHost;
  int m_nPort;
  std::atomic<bool> m_bShutDown{false};
};
