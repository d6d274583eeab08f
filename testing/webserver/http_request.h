// Reading one request off a connection and splitting its target into path
// and query parameters.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

struct HttpRequest {
  std::string raw;   // the bytes as received, up to and including the blank line
  std::string path;  // without the leading "/" and the query
  std::map<std::string, std::string> query;

  // The parameter as a number, or fallback when it is absent or not one.
  int Number(const std::string &name, int fallback) const;
  std::string Text(const std::string &name, const std::string &fallback = "") const;
};

// Reads until the blank line that ends the request head (at most 64 KiB,
// until the deadline); nothing when the peer closed first or sent too much.
std::optional<HttpRequest> ReadRequest(int socket, std::chrono::steady_clock::time_point deadline);

// Parses "GET /path?a=1&b=2 HTTP/1.0" out of raw; nothing for another form.
std::optional<HttpRequest> ParseRequest(std::string raw);
