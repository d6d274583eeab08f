#include "socket.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace {

std::mutex g_winsockLock;
int g_winsockUsers = 0;

}  // namespace

void Socket::StartWinsock() {
  std::lock_guard lock(g_winsockLock);
  if (g_winsockUsers == 0) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 0), &data) != 0) throw std::runtime_error("Could not start WSA");
  }
  ++g_winsockUsers;
}

void Socket::StopWinsock() {
  std::lock_guard lock(g_winsockLock);
  if (g_winsockUsers == 0) return;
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
  closesocket(m_hSocket);
  StopWinsock();
}

int Socket::SendBytes(const char *data, int length) { return send(m_hSocket, data, length, 0); }

SocketClient::SocketClient(const std::string &host, int port, int timeoutMs) : m_strHost(host), m_nPort(port) {
  const DWORD timeout = static_cast<DWORD>(timeoutMs);
  setsockopt(m_hSocket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char *>(&timeout), sizeof timeout);
  setsockopt(m_hSocket, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char *>(&timeout), sizeof timeout);
}

int SocketClient::Connect() {
  const hostent *entry = gethostbyname(m_strHost.c_str());
  if (entry == nullptr || entry->h_addrtype != AF_INET || entry->h_addr_list[0] == nullptr) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(m_nPort));
  std::memcpy(&address.sin_addr, entry->h_addr_list[0], sizeof address.sin_addr);
  u_long nonBlocking = 1;
  if (m_bShutDown || ioctlsocket(m_hSocket, FIONBIO, &nonBlocking) != 0) return -1;
  int result = connect(m_hSocket, reinterpret_cast<const sockaddr *>(&address), sizeof address);
  if (result != 0 && WSAGetLastError() == WSAEWOULDBLOCK) result = AwaitConnect();
  u_long blocking = 0;
  if (ioctlsocket(m_hSocket, FIONBIO, &blocking) != 0) return -1;
  return result == 0 ? 0 : -1;
}

int SocketClient::AwaitConnect() {
  constexpr long kSliceMs = 50;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectTimeoutMs);
  while (!m_bShutDown && std::chrono::steady_clock::now() < end) {
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(m_hSocket, &writable);
    FD_SET(m_hSocket, &failed);
    timeval slice{0, kSliceMs * 1000};
    const int ready = select(0, nullptr, &writable, &failed, &slice);
    if (ready < 0 || FD_ISSET(m_hSocket, &failed)) return -1;
    if (ready > 0 && FD_ISSET(m_hSocket, &writable)) {
      int error = 0;
      int size = sizeof error;
      getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&error), &size);
      return error == 0 ? 0 : -1;
    }
  }
  return -1;
}

int SocketClient::Receive(char *buffer, int capacity) { return recv(m_hSocket, buffer, capacity, 0); }

int SocketClient::LastError() const { return WSAGetLastError(); }

void SocketClient::Shutdown() {
  m_bShutDown = true;
  shutdown(m_hSocket, SD_BOTH);
}
