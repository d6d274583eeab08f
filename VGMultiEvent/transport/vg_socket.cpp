/*
 * Reads through one buffer, whose unread bytes start at m_nReadPos and run for m_nBytesLeft.
 * ReceiveBytes and ReadLine drain it, while Buffered, Consume and BufferMore hand scanners the
 * same bytes in bulk. Connect and Shutdown share m_pClient under m_clientLock, so a shutdown from
 * another thread reaches a connection that is being made or used. Once shut down, Connect makes no
 * new connection.
 */
#include "vg_socket.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

VGSocket::VGSocket(ConnectionFactory connections) : m_buffer(kBufferSize), m_connections(std::move(connections)) {}

VGSocket::~VGSocket() = default;

void VGSocket::ClearBuffer() {
  std::fill(m_buffer.begin(), m_buffer.end(), 0);
  m_nReadPos = 0;
  m_nBytesLeft = 0;
}

void VGSocket::SetTarget(const std::string &host, int port) {
  m_strHost = host;
  m_nPort = port;
  m_bConnected = false;
  ClearBuffer();
}

int VGSocket::Connect() {
  std::unique_lock lock(m_clientLock);
  m_pClient.reset();
  m_bConnected = false;
  ClearBuffer();
  // After Shutdown, no connection is made; the result is the same as a failed connect.
  if (m_bShutDown) return 4;
  m_pClient = m_connections(m_strHost, m_nPort);
  StreamConnection *client = m_pClient.get();
  lock.unlock();  // connecting may take a while; Shutdown must not wait for it
  if (client == nullptr || client->Connect() != 0) return 4;
  lock.lock();
  if (m_bShutDown) {  // shut down while connecting: the shutdown did not reach this socket
    client->Shutdown();
    return 4;
  }
  m_bConnected = true;
  return 0;
}

int VGSocket::Send(const char *text, int length) {
  if (text == nullptr || length <= 0 || m_pClient == nullptr) return -1;
  const int total = static_cast<int>(std::strlen(text));
  // SendBytes may take fewer bytes than offered, so the rest is sent until all of it has gone; any
  // result of 0 or less fails the whole send.
  for (int sent = 0; sent < total;) {
    const int result = m_pClient->SendBytes(text + sent, total - sent);
    if (result <= 0) return -1;
    sent += result;
  }
  return length;
}

int VGSocket::ReceiveAt(int offset) {
  if (m_pClient == nullptr) return -1;
  // The deadline is checked only before each receive. A peer that keeps sending a little passes
  // every receive until the deadline has passed, and then the next receive fails whether or not
  // data waits.
  if (std::chrono::steady_clock::now() >= m_deadline) {
    std::printf("ReceiveBytes error = deadline passed\n");
    return -1;
  }
  const int received = m_pClient->Receive(m_buffer.data() + offset, kBufferSize - offset);
  if (received == 0) {
    std::printf("ReceiveBytes received 0 byte\n");
    return 0;
  }
  if (received < 0) {
    std::printf("ReceiveBytes error = %d\n", m_pClient->LastError());
    return -1;
  }
  return received;
}

// Writes from offset 0, so it is only called when no unread bytes remain. On a close or failure
// the read position is left untouched.
int VGSocket::Refill() {
  const int received = ReceiveAt(0);
  if (received > 0) {
    m_nReadPos = 0;
    m_nBytesLeft = received;
  }
  return received;
}

int VGSocket::ReceiveBytes(char *destination, int n) {
  int delivered = 0;
  while (delivered < n) {
    if (m_nBytesLeft == 0) {
      const int refill = Refill();
      if (refill == 0) return delivered;
      if (refill < 0) {
        // Bytes delivered before a failure are returned as a short count, so -1 always means
        // nothing was delivered; only then is the socket marked disconnected.
        if (delivered > 0) return delivered;
        m_bConnected = false;
        return -1;
      }
    }
    const int take = std::min(m_nBytesLeft, n - delivered);
    std::memcpy(destination + delivered, m_buffer.data() + m_nReadPos, take);
    m_nReadPos += take;
    m_nBytesLeft -= take;
    delivered += take;
  }
  return delivered;
}

int VGSocket::ReadLine(char *line) { return ReadLine(line, kLineSize, CloseAfterCr::Fails); }

int VGSocket::ReadLine(char *line, int capacity, CloseAfterCr closeAfterCr, int byteLimit) {
  int length = 0;
  // byteLimit counts every byte taken off the connection, the CR and LF included. With a limit of
  // 3 and "ab\r", the CR is the third byte taken, so the line ends at "ab" without reading
  // further.
  for (int taken = 0; taken < byteLimit; ++taken) {
    char byte = 0;
    const int got = ReceiveBytes(&byte, 1);
    if (got < 0) return -1;
    if (got == 0 || byte == '\n') break;
    if (byte == '\r') {
      if (taken + 1 == byteLimit) break;
      char dropped = 0;
      const int after = ReceiveBytes(&dropped, 1);
      if (after < 0 || (after == 0 && closeAfterCr == CloseAfterCr::Fails)) return -1;
      break;
    }
    // With capacity - 1 bytes stored, only the NUL fits. For a capacity of 2048, 2047 bytes are
    // kept, the 2048th is dropped, and returning capacity marks the line as cut.
    if (length == capacity - 1) {
      line[length] = '\0';
      return capacity;  // the line is cut; this byte is lost
    }
    line[length++] = byte;
  }
  line[length] = '\0';
  return length;
}

std::string_view VGSocket::Buffered() {
  if (m_nBytesLeft == 0 && Refill() <= 0) return {};
  return {m_buffer.data() + m_nReadPos, static_cast<size_t>(m_nBytesLeft)};
}

void VGSocket::Consume(int n) {
  m_nReadPos += n;
  m_nBytesLeft -= n;
}

std::string_view VGSocket::BufferMore() {
  // The unread bytes are moved to the front only when they leave less than kReceiveRoom free
  // behind them and there is a gap before them. For example, with 0x8000 unread bytes at 0x50000,
  // only 32768 bytes are free, so they move to offset 0.
  if (kBufferSize - (m_nReadPos + m_nBytesLeft) < kReceiveRoom && m_nReadPos > 0) {
    std::memmove(m_buffer.data(), m_buffer.data() + m_nReadPos, static_cast<size_t>(m_nBytesLeft));
    m_nReadPos = 0;
  }
  const int end = m_nReadPos + m_nBytesLeft;
  // When unread bytes fill the buffer, there is no room left to receive more.
  if (end == kBufferSize) return {};
  const int received = ReceiveAt(end);
  if (received <= 0) return {};
  m_nBytesLeft += received;
  return {m_buffer.data() + m_nReadPos, static_cast<size_t>(m_nBytesLeft)};
}

// The flag is set under the lock, so a Connect that is still connecting sees it when it takes the
// lock again and shuts down its own new connection.
void VGSocket::Shutdown() {
  std::lock_guard lock(m_clientLock);
  m_bShutDown = true;
  if (m_pClient != nullptr) m_pClient->Shutdown();
}
