/*
 * Reads a request head off a socket and turns it into an HttpRequest. ReadRequest gathers bytes
 * until a blank line, within a deadline and a size cap. ParseRequest then takes the path and query
 * out of a GET request line, and AddCookieParameters adds the Cookie pairs the query lacks. Number
 * and Text read the resulting map with a fallback.
 */
#include "http_request.h"

#include <poll.h>
#include <sys/socket.h>

#include <cstdlib>

namespace {

constexpr size_t kMaxRequestHead = 64 * 1024;

bool HeadComplete(const std::string &raw) {
  // A blank line of bare LFs also ends the head, so heads whose lines end in LF alone are read
  // too.
  return raw.find("\r\n\r\n") != std::string::npos || raw.find("\n\n") != std::string::npos;
}

// Clients whose request urls are fixed byte for byte (the players) pick
// their scenario through the login cookie: "name=value" pairs separated by
// ";" in the Cookie header join the query parameters, which win.
void AddCookieParameters(const std::string &raw, std::map<std::string, std::string> &query) {
  const size_t header = raw.find("\r\nCookie: ");
  if (header == std::string::npos) return;
  const size_t start = header + 10;
  const std::string cookie = raw.substr(start, raw.find_first_of("\r\n", start) - start);
  size_t at = 0;
  while (at < cookie.size()) {
    size_t end = cookie.find(';', at);
    if (end == std::string::npos) end = cookie.size();
    std::string pair = cookie.substr(at, end - at);
    pair.erase(0, pair.find_first_not_of(' '));
    const size_t equals = pair.find('=');
    // emplace leaves an existing key alone, so a query parameter of the same name wins; pairs
    // without '=' or with an empty name are skipped.
    if (equals != std::string::npos && equals > 0) query.emplace(pair.substr(0, equals), pair.substr(equals + 1));
    at = end + 1;
  }
}

}  // namespace

int HttpRequest::Number(const std::string &name, int fallback) const {
  const auto found = query.find(name);
  if (found == query.end() || found->second.empty()) return fallback;
  char *end = nullptr;
  const long value = std::strtol(found->second.c_str(), &end, 10);
  // The whole text must be a number: "12" gives 12, but "12ms" stops at 'm' and gives the
  // fallback.
  return *end == '\0' ? static_cast<int>(value) : fallback;
}

std::string HttpRequest::Text(const std::string &name, const std::string &fallback) const {
  const auto found = query.find(name);
  return found == query.end() ? fallback : found->second;
}

std::optional<HttpRequest> ReadRequest(int socket, std::chrono::steady_clock::time_point deadline) {
  std::string raw;
  char buffer[4096];
  while (!HeadComplete(raw)) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The size is checked before each read, so a head can pass 64 KiB by up to one 4096-byte read
    // and still be accepted.
    if (left.count() <= 0 || raw.size() > kMaxRequestHead) return std::nullopt;
    pollfd waiting{socket, POLLIN, 0};
    if (poll(&waiting, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    const ssize_t received = recv(socket, buffer, sizeof buffer, 0);
    if (received <= 0) return std::nullopt;
    raw.append(buffer, static_cast<size_t>(received));
  }
  return ParseRequest(std::move(raw));
}

std::optional<HttpRequest> ParseRequest(std::string raw) {
  const size_t lineEnd = raw.find_first_of("\r\n");
  const std::string line = raw.substr(0, lineEnd);
  // Only a GET whose target starts with '/' is taken, and the target ends at the next space, so a
  // line lacking one is refused.
  if (line.rfind("GET /", 0) != 0) return std::nullopt;
  const size_t targetEnd = line.find(' ', 5);
  if (targetEnd == std::string::npos) return std::nullopt;
  HttpRequest request;
  const std::string target = line.substr(5, targetEnd - 5);
  const size_t question = target.find('?');
  request.path = target.substr(0, question);
  if (question != std::string::npos) {
    const std::string query = target.substr(question + 1);
    size_t start = 0;
    // Using <= turns a trailing '&' into one empty pair, which the emptiness check drops; "a&b=2"
    // maps a to "" and b to "2".
    while (start <= query.size()) {
      size_t end = query.find('&', start);
      if (end == std::string::npos) end = query.size();
      const std::string pair = query.substr(start, end - start);
      const size_t equals = pair.find('=');
      if (!pair.empty())
        request.query[pair.substr(0, equals)] = equals == std::string::npos ? "" : pair.substr(equals + 1);
      start = end + 1;
    }
  }
  AddCookieParameters(raw, request.query);
  request.raw = std::move(raw);
  return request;
}
