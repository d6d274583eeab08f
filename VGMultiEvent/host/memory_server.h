// An appliance web server in memory: every connection replays the same reply
// bytes, handed out in chunks of a chosen size, and records what the client
// sent. Used by the host tests, the fuzz target and the benchmark.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "stream_connection.h"

struct MemoryServer {
  std::string reply;
  size_t chunkSize = 65536;
  bool refuse = false;                // connecting fails
  bool failAtEnd = false;             // after the reply a receive fails instead of reading as closed
  std::vector<std::string> requests;  // what each connection was sent, in order

  ConnectionFactory Factory() {
    return [this](const std::string &, int) -> std::unique_ptr<StreamConnection> {
      requests.emplace_back();
      return std::make_unique<Connection>(*this, requests.size() - 1);
    };
  }

 private:
  class Connection : public StreamConnection {
   public:
    Connection(MemoryServer &server, size_t index) : server_(server), index_(index) {}
    int Connect() override { return server_.refuse ? -1 : 0; }
    int SendBytes(const char *data, int length) override {
      server_.requests[index_].append(data, length);
      return length;
    }
    int Receive(char *buffer, int capacity) override {
      const size_t left = server_.reply.size() - position_;
      if (left == 0 || shutDown_) return server_.failAtEnd ? -1 : 0;
      const size_t take = std::min({left, server_.chunkSize, static_cast<size_t>(capacity)});
      std::copy_n(server_.reply.data() + position_, take, buffer);
      position_ += take;
      return static_cast<int>(take);
    }
    int LastError() const override { return 10060; }
    void Shutdown() override { shutDown_ = true; }

   private:
    MemoryServer &server_;
    size_t index_;
    size_t position_ = 0;
    bool shutDown_ = false;
  };
};
