/*
 * Streams the given pictures without end to every loopback connection. The constructor wraps each
 * picture as a multipart part, listens on a port the system picks and starts an accepting thread.
 * Each accepted client gets a thread of its own that reads its request, sends the head and then
 * the parts in turn, adding its CPU time to a shared counter. The destructor stops accepting, cuts
 * every connection and joins every thread.
 */
#include "multipart_server.h"

#include <ws2tcpip.h>

namespace {

// The head ends with the first delimiter, so each part in m_parts carries its own part head and
// closes with the next delimiter.
constexpr const char* kHead = "HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=benchframe\r\n"
                              "Cache-Control: no-cache\r\n\r\n--benchframe\r\n";

bool SendAll(SOCKET socket, const std::string& bytes) {
    // send may take fewer bytes than offered; the loop goes on from where the last call stopped
    // and fails on an error or a closed connection.
    for (size_t sent = 0; sent < bytes.size();) {
        const int result = send(socket, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (result <= 0)
            return false;
        sent += static_cast<size_t>(result);
    }
    return true;
}

// Reads the request up to its blank line; false when the client went away.
bool ReadRequest(SOCKET socket) {
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const int got = recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0 || request.size() > 65536)
            return false;
        request.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

// CPU time of the calling thread, in 100 ns units.
long long ThreadCpuTicks() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto ticks = [](const FILETIME& time) {
        return static_cast<long long>(ULARGE_INTEGER{{time.dwLowDateTime, time.dwHighDateTime}}.QuadPart);
    };
    return ticks(kernel) + ticks(user);
}

}  // namespace

MultipartServer::MultipartServer(std::vector<std::string> pictures) {
    for (const std::string& picture : pictures) {
        m_parts.push_back("Content-Type: image/jpeg\r\nContent-Length: " + std::to_string(picture.size()) + "\r\n\r\n" +
                          picture + "\r\n--benchframe\r\n");
    }
    m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the address is left 0 so the system picks a free one, which getsockname then
    // reads back.
    int length = sizeof address;
    if (m_listener == INVALID_SOCKET || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, SOMAXCONN) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread(&MultipartServer::Accept, this);
}

MultipartServer::~MultipartServer() {
    m_stopping = true;
    if (m_listener != INVALID_SOCKET)
        closesocket(m_listener);
    if (m_acceptor.joinable())
        m_acceptor.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_lock);
        for (SOCKET client : m_clients)
            shutdown(client, SD_BOTH);
        // The threads are taken out under the lock but joined outside it, since each serving
        // thread takes m_lock as it ends to drop its socket; joining under the lock would leave
        // both waiting.
        threads.swap(m_threads);
    }
    for (std::thread& thread : threads)
        thread.join();
}

void MultipartServer::Accept() {
    while (!m_stopping) {
        const SOCKET client = accept(m_listener, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            return;
        std::lock_guard lock(m_lock);
        m_clients.push_back(client);
        m_threads.emplace_back(&MultipartServer::Serve, this, client);
    }
}

void MultipartServer::Serve(SOCKET client) {
    // count adds only the time since its last call, so CpuMs grows part by part while a client is
    // served, not only when it leaves.
    long long counted = ThreadCpuTicks();
    const auto count = [&] {
        const long long now = ThreadCpuTicks();
        m_cpuTicks += now - counted;
        counted = now;
    };
    if (ReadRequest(client) && SendAll(client, kHead)) {
        for (size_t part = 0; !m_stopping && SendAll(client, m_parts[part % m_parts.size()]); ++part)
            count();
    }
    count();
    std::lock_guard lock(m_lock);
    closesocket(client);
    std::erase(m_clients, client);
}
