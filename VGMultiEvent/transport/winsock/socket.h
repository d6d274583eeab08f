// Winsock 2 TCP sockets. Every Socket holds one use of Winsock: the first
// use in the process starts it and the last one cleans it up, under one
// process-wide lock, so that sockets made and destroyed by several threads
// never see Winsock stopped under them.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <chrono>
#include <functional>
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
// receives and sends give up after their time-outs (and all of them at the
// deadline, when one is given), so a silent or trickling peer cannot hold a
// thread. Each waits in short slices and looks at the shutdown flag between
// them: Shutdown ends any of them within a slice, whatever the peer does,
// and no socket is closed under a thread that uses it.
class SocketClient : public Socket, public StreamConnection {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kSliceMs = 50;

  SocketClient(const std::string &host, int port, int timeoutMs, Clock::time_point deadline = Clock::time_point::max());

  int Connect() override;
  int SendBytes(const char *data, int length) override;
  int Receive(char *buffer, int capacity) override;
  int LastError() const override;
  void Shutdown() override;

 private:
  enum class Wait { kReading, kWriting, kConnecting };
  // Waits in slices until the socket is ready for the wait's kind: 0 when
  // it is, -1 when it failed, was shut down or `end` (or the deadline)
  // passed first, with the reason for LastError.
  int AwaitReady(Wait wait, Clock::time_point end);
  // Makes the non-blocking call (a send or a receive) again each time the
  // socket is ready for the wait's kind, until it would no longer block:
  // its result, or -1 when a wait failed (see AwaitReady). Its waits
  // together last no longer than the time-out, nor past the deadline.
  int WhenReady(Wait wait, const std::function<int()> &call);
  // Whether Shutdown was called (noted as the reason for LastError).
  bool ShutDownNow();
  // The end of a wait that may last timeoutMs, at the deadline at the latest.
  Clock::time_point EndOfWait(int timeoutMs) const;

  std::string m_strHost;
  int m_nPort;
  int m_nTimeoutMs;
  Clock::time_point m_deadline;
  std::atomic<bool> m_bShutDown{false};
  int m_nWaitError = 0;  // why the last call failed in a wait; 0 when the system call did
};
