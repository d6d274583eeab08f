#pragma once
// A loopback web server inside the timing program: every connection gets,
// whatever it asked for, a motion-JPEG stream that repeats the given
// pictures without pause, so the players take pictures as fast as they can.

#include <winsock2.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class MultipartServer {
public:
    explicit MultipartServer(std::vector<std::string> pictures);
    // Stops listening and ends every connection.
    ~MultipartServer();
    MultipartServer(const MultipartServer&) = delete;
    MultipartServer& operator=(const MultipartServer&) = delete;

    // The loopback port; 0 when the server could not listen.
    int Port() const { return m_port; }
    // CPU time the server's connections have spent so far, in milliseconds,
    // so that a measure of the whole process can leave the server out.
    double CpuMs() const { return m_cpuTicks.load() / 10000.0; }

private:
    void Accept();
    void Serve(SOCKET client);

    std::vector<std::string> m_parts;  // each picture with its part head and the next delimiter
    SOCKET m_listener = INVALID_SOCKET;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<long long> m_cpuTicks{0};  // 100 ns units
    std::mutex m_lock;                     // guards m_clients and m_threads
    std::vector<SOCKET> m_clients;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};
