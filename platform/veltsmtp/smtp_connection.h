// One SMTP connection with time limits on connecting, on each read and
// write, and on the whole exchange, and a limit on the size of a reply.
#pragma once

#include <chrono>
#include <string>

namespace veltsmtp {

struct Reply {
  int code = 0;         // 0: no reply (see problem)
  std::string text;     // the last line's text after the code
  std::string lines;    // every line's text, for the EHLO keywords
  std::string problem;  // without a reply: why ("No reply", "Too long a reply", ...)
};

class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(const Connection &) = delete;
  Connection &operator=(const Connection &) = delete;

  // Connects to server (name or address) at port within the time limit;
  // the exchange's time starts here. Empty on success, else what failed.
  std::string open(const std::string &server, int port);
  // Sends text as it stands (the caller ends lines with CRLF).
  bool send(const std::string &text);
  // Reads one whole reply, continuation lines included.
  Reply read();

 private:
  // Waits until the socket is ready for events, at most one step's time and
  // never past the end of the exchange; false otherwise.
  bool wait(short events);

  int fd_ = -1;
  std::chrono::steady_clock::time_point end_;
  bool exchangeOver_ = false;  // the exchange's time ran out
  std::string pending_;        // bytes read past the last reply
};

}  // namespace veltsmtp
