// One HTTP/1.0 GET over a VGSocket: sends the request lines, reads the
// status line and the headers that matter (Content-Type, Content-Length) and
// leaves the body to the caller, who reads it through socket().
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "http_client_result.h"
#include "vg_socket.h"

class VGHttpClient {
 public:
  static constexpr int kMaxHeaderLines = 30;
  // What state() answers: after kHeadersRead the body is read through socket().
  enum State { kNew = 0, kRequestSent = 1, kHeadersRead = 2 };

  VGHttpClient(const std::string &host, int port, const std::string &url, const std::string &user,
               const std::string &password, const std::string &cookie, ConnectionFactory connections);
  virtual ~VGHttpClient() = default;
  VGHttpClient(const VGHttpClient &) = delete;
  VGHttpClient &operator=(const VGHttpClient &) = delete;

  // A further request header, "Name: value" without its line break, sent
  // after the request line and before the Cookie, in the order added.
  void AddHeader(const std::string &line) { m_extraHeaders.push_back(line); }
  // Connects, sends the request and reads the status and headers: 0 when
  // sent (the status outcome is in result()), 1 when a request text holds a
  // line break or NUL or is too long, 3 when connecting or sending failed.
  // Connecting may throw when the networking layer cannot start.
  int SendRequest();
  int GetContentType(std::string &out) const;
  // n body bytes into destination: the count, or -1 before the headers.
  int ReadBody(int n, char *destination);
  // The body's first line into a buffer of VGSocket::kLineSize bytes: it
  // ends at a line end, at the close, or once the reply's Content-Length
  // bytes were read, whichever comes first, so that a server keeping the
  // connection open after a body without a line end is not waited for. A
  // Content-Length that is no plain decimal count is no length. The line's
  // length, -1 on a receive failure or before the headers.
  int ReadBodyLine(char *line);

  // The request line as sent.
  std::string BuildRequestLine() const;

  int result() const { return m_nResult; }
  int status() const { return m_nStatus; }
  int state() const { return m_nState; }
  const std::map<int, std::string> &headers() const { return m_headers; }
  VGSocket &socket() { return m_socket; }
  // Ends a blocked receive from another thread (see VGSocket::Shutdown).
  void Interrupt() { m_socket.Shutdown(); }

 private:
  enum HeaderKey { kContentType = 0, kContentLength = 1 };

  int ReadStatus();
  int ReadHeaders();
  // The Content-Length as a byte count; nothing without a usable one.
  std::optional<int> BodyLength() const;

  VGSocket m_socket;
  std::map<int, std::string> m_headers;
  int m_nState = kNew;
  int m_nResult = kHttpBadCall;
  std::string m_strUrl;
  std::string m_strUser;
  std::string m_strPassword;
  std::string m_strCookie;
  std::vector<std::string> m_extraHeaders;
  int m_nStatus = 0;
};
