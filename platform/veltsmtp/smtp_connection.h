// One SMTP connection with time limits on connecting, sending and each reply.
#pragma once

#include <string>

namespace veltsmtp {

struct Reply {
  int code = 0;       // 0: no reply (time-out, closed connection, garbage)
  std::string text;   // the last line's text after the code
  std::string lines;  // every line's text, for the EHLO keywords
};

class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(const Connection &) = delete;
  Connection &operator=(const Connection &) = delete;

  // Connects to server (name or address) at port within the time limit.
  // Empty on success, else what failed.
  std::string open(const std::string &server, int port);
  // Sends text as it stands (the caller ends lines with CRLF).
  bool send(const std::string &text);
  // Reads one whole reply, continuation lines included.
  Reply read();

 private:
  int fd_ = -1;
  std::string pending_;  // bytes read past the last reply
};

}  // namespace veltsmtp
