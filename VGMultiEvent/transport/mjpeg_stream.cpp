/*
 * Every stream keeps its state in a heap Context: the request's fields, the HTTP client, the
 * delimiter, the current part's type and length, and whether that part is still to be handed out.
 * Open connects, checks the status, takes the boundary from the reply's Content-Type and skips to
 * the first delimiter line. ReadFrame then reads one part's headers in either order and, when
 * there is no Content-Length, finds the body's end in the socket's buffer. CopyFrame copies that
 * body or reads Content-Length bytes and skips to the next delimiter. Private steps answer kStep
 * codes that Translate turns into public results, and a failed read clears m_bOpen so that the
 * next ReadFrame connects again.
 */
#include "mjpeg_stream.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <string>

#include "find_delimiter.h"
#include "text_tokens.h"
#include "vg_http_client.h"

namespace {

// Steps below the public operations answer these.
constexpr int kStepOk = 0;
// ReadLine answers either a line length or this value, so any negative answer from it is a failed
// read.
constexpr int kStepReadFailed = -1;
constexpr int kStepNotFound = -2;

constexpr std::string_view kMultipartType = "multipart/x-mixed-replace";
constexpr std::string_view kPartHeaderSeparators = " :";
constexpr std::string_view kContentTypeSeparators = " :;=";

// A missed search becomes the caller's own code and every other failure becomes a connection
// failure: Translate(kStepNotFound, kMjpegNoPartType) gives 9, and Translate(kStepReadFailed, 9)
// gives 4.
int Translate(int step, int notFound) {
  if (step == kStepOk) return kMjpegOk;
  return step == kStepNotFound ? notFound : kMjpegConnection;
}

}  // namespace

struct MjpegStream::Context {
  // Set only once all four of Open's steps succeed; a failed ReadFrame or CopyFrame clears it so
  // that the next ReadFrame reconnects.
  int m_bOpen = 0;
  // Set by TakeLength for the current part. ReadPartLength and ScanBody then return at once, and
  // CopyFrame reads the body from the client instead of from the socket's buffer.
  int m_bHasLength = 0;
  // ReadLine's NUL-terminated output; Line and the header tokens view it only until the next read.
  std::array<char, kLineSize> m_line{};
  std::array<char, kFieldSize> m_partType{};
  // "--" followed by the boundary token, NUL-terminated, as ParseBoundary stores it.
  std::array<char, kFieldSize> m_boundary{};
  int m_nPartTypeLength = 0;
  uint32_t m_nFrameLength = 0;
  // The body of a part read without Content-Length, inside the socket's
  // buffer; valid until the socket receives again.
  const char *m_pFrame = nullptr;
  int m_nBoundaryLength = 0;
  std::string m_strHost;
  std::string m_strUrl;
  std::string m_strUser;
  std::string m_strPassword;
  std::string m_strPort;
  std::string m_strCookie;
  std::unique_ptr<VGHttpClient> m_pClient;
  // Handed to each client that Connect makes, so a reconnect uses the same kind of connection.
  ConnectionFactory m_connections;
  // Interrupt comes from another thread: it must not meet a client being
  // replaced, and no client may be made after it.
  std::mutex m_clientLock;
  bool m_bInterrupted = false;
  // ReadFrame read a part whose body CopyFrame has not handed out yet.
  bool m_bPartPending = false;
  int m_nFrameDeadlineMs = kDefaultFrameDeadlineMs;
  // Stays at max until StartDeadline runs; Connect also applies it to every new socket.
  std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::time_point::max();

  std::string_view Boundary() const { return {m_boundary.data(), static_cast<size_t>(m_nBoundaryLength)}; }
};

// A part without Content-Length stays in the socket's buffer until it has
// been handed out.
static_assert(VGSocket::kBufferSize >= MjpegStream::kFrameBufferSize);

// Both are defaulted here, where Context is complete, because the unique_ptr member needs the
// complete type to delete it.
MjpegStream::MjpegStream() = default;
MjpegStream::~MjpegStream() = default;

// A failed allocation of the stream gives null. A null host, a negative port or a failed Context
// allocation gives a stream without context, and every public call on it answers kMjpegNoContext.
MjpegStream *MjpegStream::Create(const char *host, int port, const char *url, const char *user, const char *password,
                                 const char *cookie, ConnectionFactory connections) {
  auto *stream = new (std::nothrow) MjpegStream();
  if (stream == nullptr || host == nullptr || port < 0) return stream;
  auto context = std::unique_ptr<Context>(new (std::nothrow) Context());
  if (context == nullptr) return stream;
  const auto text = [](const char *value) { return std::string(value != nullptr ? value : ""); };
  context->m_strHost = host;
  context->m_strUrl = text(url);
  context->m_strUser = text(user);
  context->m_strPassword = text(password);
  // The port is kept as text, and Connect turns it back into a number with atoi.
  context->m_strPort = std::to_string(port);
  context->m_strCookie = text(cookie);
  context->m_connections = std::move(connections);
  stream->m_pContext = std::move(context);
  return stream;
}

void MjpegStream::Destroy(MjpegStream *stream) { delete stream; }

// The lock means the interrupt either reaches the current client or, through the flag, stops
// Connect from making a new client afterwards.
void MjpegStream::Interrupt() {
  if (m_pContext == nullptr) return;
  std::lock_guard lock(m_pContext->m_clientLock);
  m_pContext->m_bInterrupted = true;
  if (m_pContext->m_pClient != nullptr) m_pContext->m_pClient->Interrupt();
}

// The new value counts from the next StartDeadline, that is, from the next ReadFrame or Open.
void MjpegStream::SetFrameDeadline(int milliseconds) {
  if (m_pContext != nullptr) m_pContext->m_nFrameDeadlineMs = milliseconds;
}

// With the default of 10000 ms, a picture has to arrive within ten seconds of this call, however
// the bytes trickle in.
void MjpegStream::StartDeadline() {
  Context &c = *m_pContext;
  c.m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.m_nFrameDeadlineMs);
  if (c.m_pClient != nullptr) c.m_pClient->socket().SetDeadline(c.m_deadline);
}

// An open stream answers Ok without touching the connection. The order of the steps matters
// because SkipToBoundary needs the delimiter that ParseBoundary stores.
int MjpegStream::Open() {
  if (m_pContext == nullptr) return kMjpegNoContext;
  Context &c = *m_pContext;
  if (c.m_bOpen) return kMjpegOk;
  StartDeadline();
  int result = Connect();
  if (result == kMjpegOk) result = CheckStatus();
  if (result == kMjpegOk) result = ParseBoundary();
  // The step code is not translated here, so a read failure while skipping also becomes
  // kMjpegNoBoundary.
  if (result == kMjpegOk && SkipToBoundary() != kStepOk) result = kMjpegNoBoundary;
  if (result == kMjpegOk) c.m_bOpen = 1;
  return result;
}

int MjpegStream::Connect() {
  Context &c = *m_pContext;
  std::lock_guard lock(c.m_clientLock);
  // The old client is dropped and the part state is reset before the interrupt check, so an
  // interrupted stream holds no client and keeps no stale delimiter or length.
  c.m_pClient.reset();
  c.m_bHasLength = 0;
  c.m_nBoundaryLength = 0;
  c.m_nFrameLength = 0;
  c.m_nPartTypeLength = 0;
  if (c.m_bInterrupted) return kMjpegConnection;
  try {
    c.m_pClient = std::make_unique<VGHttpClient>(c.m_strHost, std::atoi(c.m_strPort.c_str()), c.m_strUrl, c.m_strUser,
                                                 c.m_strPassword, c.m_strCookie, c.m_connections);
    c.m_pClient->socket().SetDeadline(c.m_deadline);
  } catch (const std::bad_alloc &) {
    // Only an allocation failure is caught here.
    return kMjpegBadReply;
  }
  return kMjpegOk;
}

// SendRequest sends the request and reads the status line and the headers. The client's own result
// then decides the public code, and kHttpNoHeader or any unknown value falls through to
// kMjpegBadReply.
int MjpegStream::CheckStatus() {
  VGHttpClient *client = m_pContext->m_pClient.get();
  if (client == nullptr) return kMjpegBadReply;
  int sent = kHttpConnection;
  try {
    sent = client->SendRequest();
  } catch (const std::exception &) {
    // The networking layer could not start or make a socket: to the reader's
    // caller that is a connection that cannot be made.
    return kMjpegConnection;
  }
  if (sent == kHttpBadCall) return kMjpegBadReply;
  if (sent != kHttpOk) return kMjpegConnection;
  switch (client->result()) {
    case kHttpOk:
      return kMjpegOk;
    case kHttpConnection:
      return kMjpegConnection;
    case kHttpUnauthorized:
      return kMjpegUnauthorized;
    case kHttpBadStatus:
      return kMjpegBadStatus;
    default:
      return kMjpegBadReply;
  }
}

// A Content-Type of 1024 bytes or more is refused before it is split into tokens.
int MjpegStream::ParseBoundary() {
  Context &c = *m_pContext;
  std::string contentType;
  if (c.m_pClient == nullptr || c.m_pClient->GetContentType(contentType) != kHttpOk) return kMjpegBadReply;
  if (contentType.size() >= static_cast<size_t>(kLineSize)) return kMjpegNotMultipart;
  const auto type = NextToken(contentType, kContentTypeSeparators);
  if (!type || !type->text.starts_with(kMultipartType)) return kMjpegNotMultipart;
  const auto parameter = NextToken(type->rest, kContentTypeSeparators);
  if (!parameter || !parameter->text.starts_with("boundary")) return kMjpegNotMultipart;
  const auto token = NextToken(parameter->rest, "=-");
  // The token plus "--" has to fit with its NUL in the 512-byte field: a 509-byte token is stored
  // as 511 bytes, while a 510-byte token is refused.
  if (!token || token->text.size() + 2 >= static_cast<size_t>(kFieldSize)) return kMjpegNotMultipart;
  const std::string boundary = "--" + std::string(token->text);
  std::copy(boundary.begin(), boundary.end(), c.m_boundary.begin());
  c.m_boundary[boundary.size()] = '\0';
  c.m_nBoundaryLength = static_cast<int>(boundary.size());
  return kMjpegOk;
}

// The pending flag is cleared first, so after a failure there is nothing left to copy. The
// deadline restarts here, so each picture on an open stream gets its own full deadline.
int MjpegStream::ReadFrame(char *partTypeOut, uint32_t *lengthOut) {
  if (m_pContext == nullptr) return kMjpegNoContext;
  if (partTypeOut == nullptr || lengthOut == nullptr) return kMjpegNoDestination;
  Context &c = *m_pContext;
  c.m_bPartPending = false;
  StartDeadline();
  int result = Open();
  if (result == kMjpegOk) result = Translate(ReadPartType(), kMjpegNoPartType);
  if (result == kMjpegOk) result = Translate(ReadPartLength(), kMjpegNoPartLength);
  if (result == kMjpegOk) result = Translate(ScanBody(), kMjpegNoBoundary);
  if (result != kMjpegOk) {
    // No part is current after a failed read: a CopyFrame now must not
    // hand out the length of an earlier part over the frame buffer.
    c.m_bOpen = 0;
    c.m_bHasLength = 0;
    c.m_nFrameLength = 0;
    return result;
  }
  *lengthOut = c.m_nFrameLength;
  c.m_bPartPending = true;
  // The part type can be up to 511 bytes, but the caller gets at most 127 bytes plus the NUL.
  const size_t copied = std::min<size_t>(c.m_nPartTypeLength, kPartTypeOutSize - 1);
  std::memcpy(partTypeOut, c.m_partType.data(), copied);
  partTypeOut[copied] = '\0';
  return kMjpegOk;
}

int MjpegStream::CopyFrame(uint32_t size, char *destination) {
  if (m_pContext == nullptr) return kMjpegNoContext;
  if (destination == nullptr || size == 0) return kMjpegNoDestination;
  Context &c = *m_pContext;
  if (!c.m_bPartPending) return kMjpegBadReply;
  // Because the part stays pending, the caller can call again with a larger buffer.
  if (size < c.m_nFrameLength) return kMjpegTooSmall;  // nothing read: the part stays pending
  c.m_bPartPending = false;
  if (!c.m_bHasLength) {
    // m_pFrame is still valid because the socket has not received anything since ScanBody.
    std::memcpy(destination, c.m_pFrame, c.m_nFrameLength);
    return kMjpegOk;
  }
  const int length = static_cast<int>(c.m_nFrameLength);
  int result = kMjpegConnection;
  // Once exactly the announced number of bytes has been read, the rest of the part up to the next
  // delimiter line is skipped.
  if (c.m_pClient != nullptr && c.m_pClient->ReadBody(length, destination) == length) {
    result = Translate(SkipToBoundary(), kMjpegNoBoundary);
  }
  if (result != kMjpegOk) c.m_bOpen = 0;
  return result;
}

// The view ends at the first NUL, so a line that contains a NUL byte reads shorter than it is.
std::string_view MjpegStream::Line() const { return m_pContext->m_line.data(); }

int MjpegStream::ReadLine() {
  Context &c = *m_pContext;
  // Part lines are read only once the reply's headers have been read.
  if (c.m_pClient == nullptr || c.m_pClient->state() != VGHttpClient::kHeadersRead) return kStepReadFailed;
  const int length = c.m_pClient->socket().ReadLine(c.m_line.data(), kLineSize, CloseAfterCr::EndsLine);
  return length < 0 ? kStepReadFailed : length;
}

void MjpegStream::LowerCase() {
  for (char &byte : m_pContext->m_line) {
    if (byte == '\0') break;
    byte = LowerAscii(byte);
  }
}

int MjpegStream::SkipToBlankLine() {
  for (int count = 0; count < kMaxLines; ++count) {
    const int length = ReadLine();
    if (length < 0) return kStepReadFailed;
    if (length == 0) return kStepOk;
  }
  return kStepNotFound;
}

// Any line that starts with the delimiter counts, so the closing "--b--" form and trailing text
// match too.
int MjpegStream::SkipToBoundary() {
  for (int count = 0; count < kMaxLines; ++count) {
    const int length = ReadLine();
    if (length < 0) return kStepReadFailed;
    if (length > 0 && Line().starts_with(m_pContext->Boundary())) return kStepOk;
  }
  return kStepNotFound;
}

int MjpegStream::TakePartType(std::string_view afterName) {
  Context &c = *m_pContext;
  const auto type = NextToken(afterName, kPartHeaderSeparators);
  if (!type || type->text.size() >= static_cast<size_t>(kFieldSize)) return kStepNotFound;
  std::copy(type->text.begin(), type->text.end(), c.m_partType.begin());
  c.m_partType[type->text.size()] = '\0';
  c.m_nPartTypeLength = static_cast<int>(type->text.size());
  return kStepOk;
}

// from_chars does not accept a leading '+', so one is skipped here: "+5" gives 5, and "12x" stops
// before its end and is refused.
int MjpegStream::TakeLength(std::string_view afterName) {
  Context &c = *m_pContext;
  const auto value = NextToken(afterName, kPartHeaderSeparators);
  if (!value) return kStepNotFound;
  // A length that is not a whole int is no length at all: taking a prefix
  // of it would hand the caller a picture of the wrong size.
  int length = 0;
  const char *end = value->text.data() + value->text.size();
  const char *begin = value->text.data() + (value->text.front() == '+' ? 1 : 0);
  const auto [stop, error] = std::from_chars(begin, end, length);
  if (error != std::errc() || stop != end) return kStepNotFound;
  c.m_nFrameLength = static_cast<uint32_t>(length);
  c.m_bHasLength = 1;
  return kStepOk;
}

int MjpegStream::ReadHeaderLine(std::optional<TextToken> &name) {
  name.reset();
  const int length = ReadLine();
  if (length > 0) {
    LowerCase();
    // The token views m_line, so it is valid only until the next ReadLine.
    name = NextToken(Line(), kPartHeaderSeparators);
  }
  return length;
}

// This covers both header orders. If the type comes first, ReadPartLength reads on for the length.
// If the length comes first, FindPartTypeAfterLength also reads to the blank line, and
// ReadPartLength then returns at once. Lines without a token, such as a blank line before the
// headers, are passed over.
int MjpegStream::ReadPartType() {
  m_pContext->m_bHasLength = 0;
  std::optional<TextToken> name;
  for (int count = 0; count < kMaxLines; ++count) {
    if (ReadHeaderLine(name) < 0) return kStepReadFailed;
    if (!name) continue;
    if (name->text.starts_with("content-type")) return TakePartType(name->rest);
    if (name->text.starts_with("content-length")) {
      if (const int taken = TakeLength(name->rest); taken != kStepOk) return taken;
      return FindPartTypeAfterLength();
    }
  }
  return kStepNotFound;
}

// Other headers between the length and the type are ignored; reading on to the blank line leaves
// the connection at the start of the body.
int MjpegStream::FindPartTypeAfterLength() {
  std::optional<TextToken> name;
  for (int count = 0; count < kMaxLines; ++count) {
    if (ReadHeaderLine(name) < 0) return kStepReadFailed;
    if (!name || !name->text.starts_with("content-type")) continue;
    if (const int taken = TakePartType(name->rest); taken != kStepOk) return taken;
    return SkipToBlankLine();
  }
  return kStepNotFound;
}

// A blank line before any Content-Length means the part has none, so ScanBody searches for the
// body's end instead. A line with no token at all is refused.
int MjpegStream::ReadPartLength() {
  if (m_pContext->m_bHasLength) return kStepOk;
  std::optional<TextToken> name;
  for (int count = 0; count < kMaxLines; ++count) {
    const int length = ReadHeaderLine(name);
    if (length < 0) return kStepReadFailed;
    if (length == 0) {
      m_pContext->m_nFrameLength = 0;
      return kStepOk;
    }
    if (!name) return kStepNotFound;
    if (name->text.starts_with("content-length")) {
      if (const int taken = TakeLength(name->rest); taken != kStepOk) return taken;
      return SkipToBlankLine();
    }
  }
  return kStepNotFound;
}

// Example: if the buffer holds "JPEGDATA\r\n--b" and the delimiter is "--b", then k = 10, the
// length is 9, and part[8] is '\r', which gives 8.
int MjpegStream::ScanBody() {
  Context &c = *m_pContext;
  if (c.m_bHasLength) return kStepOk;
  c.m_nFrameLength = 0;
  c.m_pFrame = nullptr;
  if (c.m_pClient == nullptr || c.m_pClient->state() != VGHttpClient::kHeadersRead) return kStepReadFailed;
  VGSocket &socket = c.m_pClient->socket();
  const std::string_view boundary = c.Boundary();
  // The body stays unread where it was received while the socket adds more
  // behind it, until the delimiter shows up: CopyFrame then copies the
  // picture once, straight out of the receive buffer. The delimiter is
  // searched across receive edges; the connection is left right after the
  // delimiter's characters, as if read one byte at a time.
  std::string_view part = socket.Buffered();
  size_t searched = 0;
  while (!part.empty()) {
    const std::string_view window = part.substr(0, kFrameBufferSize);
    // This resumes a little before the old end so that a delimiter cut by a receive is still
    // found: after a 100-byte window with a 12-byte delimiter, the next search starts at 89.
    const size_t searchFrom = searched >= boundary.size() ? searched - boundary.size() + 1 : 0;
    const size_t k = FindDelimiter(window, boundary, searchFrom);
    if (k != std::string_view::npos) {
      c.m_pFrame = part.data();
      // The line break before the delimiter is not part of the picture:
      // CRLF takes two bytes, a lone LF one. A delimiter right at the start
      // leaves 0 - 1, which the caller's size check refuses.
      c.m_nFrameLength = static_cast<uint32_t>(k) - 1;
      if (k >= 2 && part[k - 2] == '\r') c.m_nFrameLength -= 1;
      socket.Consume(static_cast<int>(k + boundary.size()));
      return kStepOk;
    }
    // A full 262144-byte window without a delimiter is given up on instead of growing.
    if (window.size() == kFrameBufferSize) return kStepNotFound;
    searched = window.size();
    part = socket.BufferMore();
  }
  return kStepReadFailed;
}
