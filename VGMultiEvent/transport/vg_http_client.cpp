#include "vg_http_client.h"

#include <charconv>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "base64_encode.h"
#include "text_tokens.h"

namespace {

// Each request line goes out of one buffer of this size, NUL included.
constexpr size_t kRequestLineSize = 2048;

// Page-supplied text that would end a line early or add one of its own.
bool HoldsLineBreakOrNul(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

VGHttpClient::VGHttpClient(const std::string &host, int port, const std::string &url, const std::string &user,
                           const std::string &password, const std::string &cookie, ConnectionFactory connections)
    : m_socket(std::move(connections)),
      m_strUrl(url.substr(std::min(url.find_first_not_of('/'), url.size()))),
      m_strUser(user),
      m_strPassword(password),
      m_strCookie(cookie) {
  m_socket.SetTarget(host, port);
}

std::string VGHttpClient::BuildRequestLine() const { return "GET /" + m_strUrl + " HTTP/1.0\r\n"; }

int VGHttpClient::SendRequest() {
  for (const std::string *text : {&m_strUrl, &m_strCookie, &m_strUser, &m_strPassword}) {
    if (HoldsLineBreakOrNul(*text)) return kHttpBadCall;
  }
  std::vector<std::string> lines{BuildRequestLine()};
  for (const std::string &header : m_extraHeaders) {
    if (HoldsLineBreakOrNul(header)) return kHttpBadCall;
    lines.push_back(header + "\r\n");
  }
  if (!m_strCookie.empty()) lines.push_back("Cookie: " + m_strCookie + "\r\n");
  if (!m_strUser.empty() && !m_strPassword.empty()) {
    const std::unique_ptr<char, decltype(&std::free)> credentials(
        Base64Encode((m_strUser + ":" + m_strPassword).c_str()), &std::free);
    if (credentials == nullptr) return kHttpBadCall;
    lines.push_back("Authorization: Basic " + std::string(credentials.get()) + "\r\n");
  }
  lines.emplace_back("\r\n");
  for (const std::string &line : lines) {
    if (line.size() >= kRequestLineSize) return kHttpBadCall;
  }

  if (m_socket.Connect() != 0) return kHttpConnection;
  for (const std::string &line : lines) {
    if (m_socket.Send(line.c_str(), static_cast<int>(line.size())) < 0) return kHttpConnection;
  }
  m_nState = kRequestSent;
  m_nResult = ReadStatus();
  return kHttpOk;
}

int VGHttpClient::ReadStatus() {
  m_nStatus = 0;
  if (m_nState != kRequestSent) return kHttpBadCall;
  char line[VGSocket::kLineSize];
  if (m_socket.ReadLine(line) < 0) return kHttpConnection;
  const auto version = NextToken(line, " ");
  if (!version) return kHttpConnection;
  if (!version->text.starts_with("HTTP/1.0") && !version->text.starts_with("HTTP/1.1")) return kHttpBadStatus;
  const auto status = NextToken(version->rest, " ");
  if (!status) return kHttpConnection;
  m_nStatus = std::atoi(std::string(status->text).c_str());
  if (const int headers = ReadHeaders(); headers != kHttpOk) return headers;
  if (m_nStatus / 100 == 2) return kHttpOk;
  if (status->text.starts_with("401")) return kHttpUnauthorized;
  return kHttpBadStatus;
}

int VGHttpClient::ReadHeaders() {
  m_headers.clear();
  char line[VGSocket::kLineSize];
  for (int count = 0; count < kMaxHeaderLines; ++count) {
    const int length = m_socket.ReadLine(line);
    if (length < 0) return kHttpConnection;
    if (length == 0) break;
    const auto name = NextToken(line, " :;=");
    if (!name) return kHttpBadCall;
    // The body is read as plain bytes: a chunked one would hand out the
    // chunk sizes inside the pictures. No server chunks a reply to an
    // HTTP/1.0 request, so one that does is not understood.
    if (EqualsIgnoringCase(name->text, "transfer-encoding")) return kHttpBadCall;
    int key = -1;
    if (EqualsIgnoringCase(name->text, "content-type")) key = kContentType;
    if (EqualsIgnoringCase(name->text, "content-length")) key = kContentLength;
    if (key < 0) continue;
    if (name->rest.empty()) return kHttpBadCall;
    m_headers.emplace(key, std::string(name->rest));  // a repeated header keeps its first value
  }
  m_nState = kHeadersRead;
  return kHttpOk;
}

int VGHttpClient::GetContentType(std::string &out) const {
  if (m_nState != kHeadersRead) return kHttpBadCall;
  const auto found = m_headers.find(kContentType);
  if (found == m_headers.end()) return kHttpNoHeader;
  out = found->second;
  return kHttpOk;
}

int VGHttpClient::ReadBody(int n, char *destination) {
  if (m_nState != kHeadersRead) return -1;
  return m_socket.ReceiveBytes(destination, n);
}

int VGHttpClient::ReadBodyLine(char *line) {
  if (m_nState != kHeadersRead) return -1;
  return m_socket.ReadLine(line, VGSocket::kLineSize, CloseAfterCr::EndsLine,
                           BodyLength().value_or(VGSocket::kNoByteLimit));
}

std::optional<int> VGHttpClient::BodyLength() const {
  const auto found = m_headers.find(kContentLength);
  if (found == m_headers.end()) return std::nullopt;
  // Stored as it came after the colon: digits between optional blanks. A
  // sign, a second number or any other byte makes it no length at all, as
  // does a count past an int.
  const std::string_view value = found->second;
  const size_t first = value.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  const std::string_view digits = value.substr(first, value.find_last_not_of(" \t") + 1 - first);
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  int count = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return count;
}
