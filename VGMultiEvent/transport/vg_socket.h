// A buffered reader over one connection: connect, send a text, receive an
// exact number of bytes, read a text line. Every receive goes through one
// buffer, so reading a line byte by byte costs one system call per buffer
// refill, and a scanner can keep a run of unread bytes where they were
// received while it asks for more (BufferMore).
#pragma once

#include <chrono>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "stream_connection.h"

// What a CR followed by the peer closing means to a line reader.
enum class CloseAfterCr { Fails, EndsLine };

class VGSocket {
 public:
  // Room for the largest run a scanner keeps unread (a picture of 256 KiB)
  // and two receives.
  static constexpr int kBufferSize = 0x60000;
  // BufferMore moves the unread bytes to the buffer's front when less than
  // this is free behind them.
  static constexpr int kReceiveRoom = 65536;
  static constexpr int kLineSize = 2048;
  // A line read without a byte limit ends only at a line end or the close.
  static constexpr int kNoByteLimit = std::numeric_limits<int>::max();

  explicit VGSocket(ConnectionFactory connections);
  virtual ~VGSocket();
  VGSocket(const VGSocket &) = delete;
  VGSocket &operator=(const VGSocket &) = delete;

  void SetTarget(const std::string &host, int port);
  // 0 when connected, 4 when not. Making the connection may throw.
  int Connect();
  // Sends text up to its NUL; length, or -1.
  int Send(const char *text, int length);
  // n when all n bytes came; fewer when the peer closed; -1 when a receive
  // failed before anything was delivered.
  int ReceiveBytes(char *destination, int n);
  // One line into a buffer of kLineSize bytes; its length, kLineSize when it
  // was cut, -1 on a receive failure.
  int ReadLine(char *line);
  // The same into a buffer of capacity bytes, taking at most byteLimit
  // bytes off the connection: the line also ends there, a CR as the last of
  // them included (nothing after it is read).
  int ReadLine(char *line, int capacity, CloseAfterCr closeAfterCr, int byteLimit = kNoByteLimit);

  // Bulk access for scanners: the unread bytes, refilling the buffer when it
  // is empty (an empty view when the peer closed or the receive failed),
  // and dropping the bytes the scanner has used.
  std::string_view Buffered();
  void Consume(int n);
  // Receives more behind the unread bytes and answers all of them, still
  // unread; an empty view when the peer closed, the receive failed or the
  // unread bytes fill the buffer. Views answered before are no longer valid.
  std::string_view BufferMore();

  // Called by another thread to end a blocked receive: the connection is
  // shut down and no new one is made afterwards.
  void Shutdown();

  bool IsConnected() const { return m_bConnected; }

  // Receives fail once this point has passed, however steadily a slow peer
  // keeps sending; none is set at construction.
  void SetDeadline(std::chrono::steady_clock::time_point deadline) { m_deadline = deadline; }

 private:
  // Result of one buffer refill: bytes received, 0 closed, -1 failed.
  int Refill();
  // Receives into the buffer from offset on: the same results.
  int ReceiveAt(int offset);
  void ClearBuffer();

  std::vector<char> m_buffer;
  int m_nReadPos = 0;
  int m_nBytesLeft = 0;
  std::string m_strHost;
  bool m_bConnected = false;
  int m_nPort = -1;
  std::unique_ptr<StreamConnection> m_pClient;
  ConnectionFactory m_connections;
  std::mutex m_clientLock;  // guards m_pClient against Shutdown from another thread
  bool m_bShutDown = false;
  std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::time_point::max();
};
