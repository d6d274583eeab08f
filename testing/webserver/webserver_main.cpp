// A stand-in for the appliance's web server, for tests and demos of the
// event player control. It listens on 127.0.0.1 only, on a port it picks,
// and reports that port (and a second port that refuses connections) on
// standard output and in the port file. It lives a bounded time, records
// each request's raw bytes, and answers with exact bytes (see replies.h).
//
//   appliance_webserver --fixtures DIR [--port-file FILE] [--request-log DIR]
//                       [--lifetime SECONDS] [--pictures cards]
//
// With "--pictures cards" (the demos) every stream shows test cards
// (test_card.h) instead of the fixtures' plain colours.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client_link.h"
#include "event_stream.h"
#include "fixture_names.h"
#include "http_request.h"
#include "read_whole_file.h"
#include "replies.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRequestTimeoutSeconds = 5;
constexpr int kMaxLifetimeSeconds = 3600;
constexpr size_t kMaxConnections = 256;  // answered at the same time

struct Options {
  fs::path fixtures;
  fs::path portFile;
  fs::path requestLog;
  int lifetimeSeconds = 120;
  bool testCards = false;
};

std::optional<Options> ParseOptions(int argc, char **argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--fixtures")
      options.fixtures = value;
    else if (name == "--port-file")
      options.portFile = value;
    else if (name == "--request-log")
      options.requestLog = value;
    else if (name == "--lifetime")
      options.lifetimeSeconds = std::atoi(value.c_str());
    else if (name == "--pictures" && value == "cards")
      options.testCards = true;
    else
      return std::nullopt;
  }
  if (argc % 2 == 0 || options.fixtures.empty() || options.lifetimeSeconds <= 0 ||
      options.lifetimeSeconds > kMaxLifetimeSeconds)
    return std::nullopt;
  return options;
}

std::optional<Pictures> LoadPictures(const fs::path &folder) {
  Pictures pictures;
  for (int frame = 0; frame < kFixtureFrames; ++frame) {
    auto bytes = ReadWholeFile(folder / FrameFixtureName(frame));
    if (!bytes) return std::nullopt;
    pictures.frames.push_back(std::move(*bytes));
  }
  for (int picture = 0; picture < kRowsPictures; ++picture) {
    auto bytes = ReadWholeFile(folder / RowsFixtureName(picture));
    if (!bytes) return std::nullopt;
    pictures.rows.push_back(std::move(*bytes));
  }
  auto quadrants = ReadWholeFile(folder / kQuadrantsFixture);
  if (!quadrants) return std::nullopt;
  pictures.quadrants = std::move(*quadrants);
  return pictures;
}

// A TCP socket bound to 127.0.0.1 on a port the system picks; listening or
// not (a bound socket that does not listen refuses every connection).
int BindLoopback(bool listening, int &port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr *>(&address), size) != 0 || (listening && listen(fd, 64) != 0) ||
      getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
    close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

// Only letters, digits, "-" and "_" may name a request file.
bool UsableTag(const std::string &tag) {
  if (tag.empty() || tag.size() > 64) return false;
  for (const char c : tag) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  }
  return true;
}

class Server {
 public:
  Server(Options options, Pictures pictures) : options_(std::move(options)), pictures_(std::move(pictures)) {}

  void Serve(int listener) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(options_.lifetimeSeconds);
    while (std::chrono::steady_clock::now() < end) {
      pollfd waiting{listener, POLLIN, 0};
      if (poll(&waiting, 1, 100) <= 0) continue;
      const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      JoinFinishedWorkers();
      if (workers_.size() >= kMaxConnections) {
        close(client);
        continue;
      }
      auto finished = std::make_shared<std::atomic<bool>>(false);
      workers_.push_back({std::thread([this, client, finished] {
                            Answer(client);
                            *finished = true;
                          }),
                          finished});
    }
    stopping_ = true;
    for (Worker &worker : workers_) worker.thread.join();
  }

 private:
  void Answer(int socket) {
    ClientLink link(socket, stopping_);
    const auto request =
        ReadRequest(socket, std::chrono::steady_clock::now() + std::chrono::seconds(kRequestTimeoutSeconds));
    if (!request) return;
    Record(*request);
    if (request->path == "surveillance/cgi/player_src.cgi") return ServeStream(link, *request, pictures_);
    if (request->path == "surveillance/cgi/event.cgi" && request->Text("action") == "player_set_rate")
      return ServeRate(link, *request);
    if (request->path == "surveillance/cgi/event.cgi" && request->Text("action") == "eventStream")
      return ServeEventStream(link, *request, pictures_.testCards);
    ServeNotFound(link);
  }

  void Record(const HttpRequest &request) {
    if (options_.requestLog.empty()) return;
    std::lock_guard lock(recordLock_);
    const std::string tag = request.Text("tag");
    const std::string name = UsableTag(tag) ? tag : std::to_string(++untagged_);
    std::ofstream(options_.requestLog / ("request-" + name + ".txt"), std::ios::binary) << request.raw;
  }

  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };

  void JoinFinishedWorkers() {
    std::erase_if(workers_, [](Worker &worker) {
      if (!*worker.finished) return false;
      worker.thread.join();
      return true;
    });
  }

  const Options options_;
  const Pictures pictures_;
  std::atomic<bool> stopping_ = false;
  std::vector<Worker> workers_;  // connections being answered at once
  std::mutex recordLock_;
  int untagged_ = 0;
};

}  // namespace

int main(int argc, char **argv) {
  const auto options = ParseOptions(argc, argv);
  if (!options) {
    std::cerr << "usage: appliance_webserver --fixtures DIR [--port-file FILE] [--request-log DIR]"
                 " [--lifetime SECONDS (1 to 3600)] [--pictures cards]\n";
    return 2;
  }
  auto pictures = LoadPictures(options->fixtures);
  if (!pictures) {
    std::cerr << "appliance_webserver: cannot read the pictures in " << options->fixtures << "\n";
    return 1;
  }
  pictures->testCards = options->testCards;
  int port = 0;
  int refusedPort = 0;
  const int listener = BindLoopback(true, port);
  const int refuser = BindLoopback(false, refusedPort);
  if (listener < 0 || refuser < 0) {
    std::perror("appliance_webserver: socket");
    return 1;
  }
  const std::string ports = std::to_string(port) + "\n" + std::to_string(refusedPort) + "\n";
  if (!options->portFile.empty()) {
    // Written under another name first, so a reader never sees half of it.
    const fs::path partial = options->portFile.string() + ".partial";
    std::ofstream(partial) << ports;
    fs::rename(partial, options->portFile);
  }
  std::cout << "port " << port << "\nrefused-port " << refusedPort << std::endl;
  Server(*options, std::move(*pictures)).Serve(listener);
  close(listener);
  close(refuser);
  return 0;
}
