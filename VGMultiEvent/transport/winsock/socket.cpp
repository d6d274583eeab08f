/*
 * Wraps Winsock TCP sockets. A count under a process-wide mutex starts Winsock for the first
 * socket and cleans it up after the last one. SocketClient makes its socket non-blocking in
 * Connect. Every connect, send and receive wait then goes through WhenReady and AwaitReady, which
 * poll select in slices of at most kSliceMs and check the shutdown flag between slices.
 * m_nWaitError records why a wait gave up, so LastError can report that reason in place of the
 * system error.
 */
#include "socket.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>

namespace {

std::mutex g_winsockLock;
// Number of live users of Winsock; it changes only under g_winsockLock.
int g_winsockUsers = 0;

}  // namespace

void Socket::StartWinsock() {
  std::lock_guard lock(g_winsockLock);
  if (g_winsockUsers == 0) {
    WSADATA data;
    // The count is not raised when startup fails, so a first socket that throws leaves it at 0 and
    // the next socket tries again.
    if (WSAStartup(MAKEWORD(2, 0), &data) != 0) throw std::runtime_error("Could not start WSA");
  }
  ++g_winsockUsers;
}

void Socket::StopWinsock() {
  std::lock_guard lock(g_winsockLock);
  // An unmatched stop is ignored, so the count never goes below zero.
  if (g_winsockUsers == 0) return;
  // Cleanup runs under the lock before the count drops to 0, so a concurrent StartWinsock waits
  // and then starts Winsock afresh.
  if (g_winsockUsers == 1) WSACleanup();
  --g_winsockUsers;
}

Socket::Socket() {
  StartWinsock();
  m_hSocket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (m_hSocket == INVALID_SOCKET) {
    StopWinsock();  // the destructor will not run for this object
    throw std::runtime_error("INVALID_SOCKET");
  }
}

Socket::~Socket() {
  // The socket is closed while Winsock is still started, before this object's use of it ends.
  closesocket(m_hSocket);
  StopWinsock();
}

// May send fewer than length bytes; once Connect has made the socket non-blocking it can also fail
// with WSAEWOULDBLOCK, which SocketClient waits out.
int Socket::SendBytes(const char *data, int length) { return send(m_hSocket, data, length, 0); }

SocketClient::SocketClient(const std::string &host, int port, int timeoutMs, Clock::time_point deadline)
    : m_strHost(host), m_nPort(port), m_nTimeoutMs(timeoutMs), m_deadline(deadline) {}

SocketClient::Clock::time_point SocketClient::EndOfWait(int timeoutMs) const {
  // Example: with timeoutMs 5000 and a deadline 2 s away, the wait ends at the deadline; with the
  // default max deadline, it ends 5 s from now.
  return std::min(m_deadline, Clock::now() + std::chrono::milliseconds(timeoutMs));
}

int SocketClient::Connect() {
  // Only an IPv4 entry with at least one address is used; anything else gives -1.
  const hostent *entry = gethostbyname(m_strHost.c_str());
  if (entry == nullptr || entry->h_addrtype != AF_INET || entry->h_addr_list[0] == nullptr) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(m_nPort));
  std::memcpy(&address.sin_addr, entry->h_addr_list[0], sizeof address.sin_addr);
  // The socket stays non-blocking: every later wait is a sliced select.
  u_long nonBlocking = 1;
  if (ShutDownNow() || ioctlsocket(m_hSocket, FIONBIO, &nonBlocking) != 0) return -1;
  // A 0 from connect means it finished at once; WSAEWOULDBLOCK means it is under way, and its end
  // is awaited under kConnectTimeoutMs.
  if (connect(m_hSocket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) return 0;
  if (WSAGetLastError() != WSAEWOULDBLOCK) return -1;
  return AwaitReady(Wait::kConnecting, EndOfWait(kConnectTimeoutMs));
}

bool SocketClient::ShutDownNow() {
  if (m_bShutDown) m_nWaitError = WSAESHUTDOWN;
  return m_bShutDown;
}

int SocketClient::AwaitReady(Wait wait, Clock::time_point end) {
  for (;;) {
    if (ShutDownNow()) return -1;
    // Time left is counted in microseconds, the unit of select's timeval.
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - Clock::now()).count();
    if (left <= 0) {
      m_nWaitError = WSAETIMEDOUT;
      return -1;
    }
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(m_hSocket, &ready);
    const bool reading = wait == Wait::kReading;
    if (!reading) FD_SET(m_hSocket, &failed);  // where a connect reports its failure
    // Each select lasts one slice (50 ms, 50000 us) or the time left if that is shorter; for
    // example, 12000 us left gives a 12 ms select.
    const long slice = static_cast<long>(std::min<long long>(left, kSliceMs * 1000LL));
    timeval timeout{0, slice};
    // Receives wait to be readable; sends and connects wait to be writable, and a connect also
    // watches the except set.
    const int count =
        reading ? select(0, &ready, nullptr, nullptr, &timeout) : select(0, nullptr, &ready, &failed, &timeout);
    if (count < 0 || FD_ISSET(m_hSocket, &failed)) return -1;
    // The slice passed without readiness: loop to recheck the shutdown flag and the time left.
    if (count == 0 || !FD_ISSET(m_hSocket, &ready)) continue;
    if (wait != Wait::kConnecting) return 0;
    int error = 0;
    int size = sizeof error;
    // For a connect, writability alone does not mean success; SO_ERROR holds the outcome.
    getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&error), &size);
    return error == 0 ? 0 : -1;
  }
}

int SocketClient::WhenReady(Wait wait, const std::function<int()> &call) {
  // The end is fixed once before the loop, so every retry shares one time-out instead of
  // restarting it.
  const Clock::time_point end = EndOfWait(m_nTimeoutMs);
  m_nWaitError = 0;
  for (;;) {
    if (ShutDownNow()) return -1;
    const int result = call();
    // Success (including 0 from recv) or any error other than would-block is returned as it is;
    // only would-block leads to a wait and another call.
    if (result >= 0 || WSAGetLastError() != WSAEWOULDBLOCK) return result;
    if (AwaitReady(wait, end) != 0) return -1;
  }
}

int SocketClient::SendBytes(const char *data, int length) {
  return WhenReady(Wait::kWriting, [&] { return Socket::SendBytes(data, length); });
}

int SocketClient::Receive(char *buffer, int capacity) {
  return WhenReady(Wait::kReading, [&] { return recv(m_hSocket, buffer, capacity, 0); });
}

int SocketClient::LastError() const { return m_nWaitError != 0 ? m_nWaitError : WSAGetLastError(); }

void SocketClient::Shutdown() {
  m_bShutDown = true;
  // Tells the peer; the waits above end by the flag, whatever the peer does.
  shutdown(m_hSocket, SD_BOTH);
}
