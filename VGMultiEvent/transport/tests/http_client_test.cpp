// The HTTP client and its buffered socket over an in-memory server: the
// request bytes, the status and header rules, and line and byte reading
// across buffer refills.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base64_encode.h"
#include "memory_server.h"
#include "vg_http_client.h"

namespace {

// One request case: the constructor's URL and credentials, the bytes the server should get, and
// any headers added before sending.
struct RequestCase {
  const char *name;
  std::string url, user, password, cookie;
  std::string expected;                   // bytes sent; empty: the request is refused with 1
  std::vector<std::string> headers = {};  // added with AddHeader
};

// Names the case in test listings.
void PrintTo(const RequestCase &c, std::ostream *out) { *out << c.name; }

class HttpRequestTest : public testing::TestWithParam<RequestCase> {};

// A refused request must not open a connection at all, which is why the server's request list is
// checked for being empty.
TEST_P(HttpRequestTest, SendsExactlyTheseBytes) {
  const RequestCase &c = GetParam();
  MemoryServer server;
  server.reply = "HTTP/1.0 200 OK\r\n\r\n";
  VGHttpClient client("127.0.0.1", 80, c.url, c.user, c.password, c.cookie, server.Factory());
  for (const std::string &header : c.headers) client.AddHeader(header);
  if (c.expected.empty()) {
    EXPECT_EQ(client.SendRequest(), kHttpBadCall);
    EXPECT_TRUE(server.requests.empty()) << "no connection for a refused request";
    return;
  }
  ASSERT_EQ(client.SendRequest(), kHttpOk);
  ASSERT_EQ(server.requests.size(), 1u);
  EXPECT_EQ(server.requests[0], c.expected);
}

// The longest URL that is accepted; the url_too_long case adds one byte and is refused.
const std::string kLongestUrl(2031, 'u');

// Control characters in any field, or in an added header, can end a header line, so every case
// with CR, LF or NUL is refused. A user without a password adds no Authorization line, and added
// headers go before the Cookie line.
INSTANTIATE_TEST_SUITE_P(
    Requests, HttpRequestTest,
    testing::Values(RequestCase{"cookie", "a/b.cgi?x=1", "", "", "id=42",
                                "GET /a/b.cgi?x=1 HTTP/1.0\r\nCookie: id=42\r\n\r\n"},
                    RequestCase{"no_cookie", "a", "", "", "", "GET /a HTTP/1.0\r\n\r\n"},
                    RequestCase{"leading_slashes", "//a", "", "", "", "GET /a HTTP/1.0\r\n\r\n"},
                    RequestCase{"user_without_password", "a", "admin", "", "", "GET /a HTTP/1.0\r\n\r\n"},
                    RequestCase{"basic_auth", "a", "admin", "secret", "c",
                                "GET /a HTTP/1.0\r\nCookie: c\r\nAuthorization: Basic YWRtaW46c2VjcmV0\r\n\r\n"},
                    RequestCase{"longest_url", kLongestUrl, "", "", "", "GET /" + kLongestUrl + " HTTP/1.0\r\n\r\n"},
                    RequestCase{"url_too_long", kLongestUrl + "u", "", "", "", ""},
                    RequestCase{"cookie_too_long", "a", "", "", std::string(2038, 'c'), ""},
                    RequestCase{"url_with_crlf", "a HTTP/1.0\r\nX-Evil: 1\r\n\r\nGET /b", "", "", "", ""},
                    RequestCase{"cookie_with_lf", "a", "", "", "id=1\nX-Evil: 1", ""},
                    RequestCase{"cookie_with_nul", "a", "", "", std::string("id=1\0x", 6), ""},
                    RequestCase{"user_with_cr", "a", "ad\rmin", "pw", "", ""},
                    RequestCase{"added_headers_before_the_cookie",
                                "a",
                                "",
                                "",
                                "c",
                                "GET /a HTTP/1.0\r\nAccept: text/plain\r\nAccept-Charset: utf-8\r\nCookie: c\r\n\r\n",
                                {"Accept: text/plain", "Accept-Charset: utf-8"}},
                    RequestCase{"added_header_with_crlf", "a", "", "", "", "", {"Accept: a\r\nX-Evil: 1"}}),
    [](const auto &info) { return std::string(info.param.name); });

// One status case: the whole reply, the result the client should record, and the status code it
// should read.
struct StatusCase {
  const char *name;
  std::string reply;
  int result;
  int status;
};

// Names the case in test listings.
void PrintTo(const StatusCase &c, std::ostream *out) { *out << c.name; }

class HttpStatusTest : public testing::TestWithParam<StatusCase> {};

TEST_P(HttpStatusTest, ReadsStatusAndHeaders) {
  const StatusCase &c = GetParam();
  MemoryServer server;
  server.reply = c.reply;
  VGHttpClient client("h", 80, "a", "", "", "", server.Factory());
  ASSERT_EQ(client.SendRequest(), kHttpOk);
  EXPECT_EQ(client.result(), c.result);
  EXPECT_EQ(client.status(), c.status);
}

// The status stays 0 when the protocol is refused or the status line is broken; 401 and 404 are
// still recorded. A bare LF ends lines too. A Content-Type with no value, or a header made only of
// separators, is malformed, while any other header may be empty.
INSTANTIATE_TEST_SUITE_P(
    Replies, HttpStatusTest,
    testing::Values(StatusCase{"http11_206", "HTTP/1.1 206 Partial\r\n\r\n", kHttpOk, 206},
                    StatusCase{"status_401", "HTTP/1.0 401 Unauthorized\r\n\r\n", kHttpUnauthorized, 401},
                    StatusCase{"status_404", "HTTP/1.0 404 Not Found\r\n\r\n", kHttpBadStatus, 404},
                    StatusCase{"other_protocol", "ICY/1.0 200 OK\r\n\r\n", kHttpBadStatus, 0},
                    StatusCase{"http2", "HTTP/2.0 200 OK\r\n\r\n", kHttpBadStatus, 0},
                    StatusCase{"version_only", "HTTP/1.0\r\n\r\n", kHttpConnection, 0},
                    StatusCase{"closed_at_once", "", kHttpConnection, 0},
                    StatusCase{"lf_only", "HTTP/1.0 200 OK\nContent-Type: a\n\n", kHttpOk, 200},
                    StatusCase{"separators_only_header", "HTTP/1.0 200 OK\r\n: ;=\r\n\r\n", kHttpBadCall, 200},
                    StatusCase{"content_type_without_value", "HTTP/1.0 200 OK\r\nContent-Type:\r\n\r\n", kHttpBadCall,
                               200},
                    StatusCase{"other_header_without_value", "HTTP/1.0 200 OK\r\nPragma:\r\n\r\n", kHttpOk, 200}),
    [](const auto &info) { return std::string(info.param.name); });

// When the connection is refused, the headers are never read, so every later call reports a call
// out of order or -1.
TEST(HttpClientTest, RefusedConnectionIsAConnectionFailure) {
  MemoryServer server;
  server.refuse = true;
  VGHttpClient client("h", 80, "a", "", "", "", server.Factory());
  EXPECT_EQ(client.SendRequest(), kHttpConnection);
  std::string type;
  EXPECT_EQ(client.GetContentType(type), kHttpBadCall) << "headers were never read";
  char byte;
  EXPECT_EQ(client.ReadBody(1, &byte), -1);
  char line[VGSocket::kLineSize];
  EXPECT_EQ(client.ReadBodyLine(line), -1);
}

// The first Content-Type is kept even though a second one follows, and the name matches whatever
// its case. The body is read after the blank line, using the given count.
TEST(HttpClientTest, KeepsFirstHeaderValuesByteForByte) {
  MemoryServer server;
  server.reply =
      "HTTP/1.0 200 OK\r\nCoNtEnT-TyPe:text/plain\r\ncontent-type: image/jpeg\r\n"
      "Content-Length: 5\r\n\r\nhello";
  VGHttpClient client("h", 80, "a", "", "", "", server.Factory());
  ASSERT_EQ(client.SendRequest(), kHttpOk);
  ASSERT_EQ(client.result(), kHttpOk);
  std::string type;
  ASSERT_EQ(client.GetContentType(type), kHttpOk);
  EXPECT_EQ(type, "text/plain");
  EXPECT_EQ(client.headers().at(1), " 5") << "the value keeps the blank after the colon";
  char body[6] = {};
  EXPECT_EQ(client.ReadBody(5, body), 5);
  EXPECT_STREQ(body, "hello");
}

TEST(HttpClientTest, MissingContentTypeIsReported) {
  MemoryServer server;
  server.reply = "HTTP/1.0 200 OK\r\nServer: x\r\n\r\n";
  VGHttpClient client("h", 80, "a", "", "", "", server.Factory());
  ASSERT_EQ(client.SendRequest(), kHttpOk);
  std::string type;
  EXPECT_EQ(client.GetContentType(type), kHttpNoHeader);
}

// The thirty-first header line is still unread when the client stops, so the socket's next line is
// that line, which is 10 bytes long.
TEST(HttpClientTest, StopsAfterThirtyHeaderLines) {
  MemoryServer server;
  server.reply = "HTTP/1.0 200 OK\r\n";
  for (int i = 1; i <= 31; ++i) server.reply += "X-Line: " + std::to_string(i) + "\r\n";
  VGHttpClient client("h", 80, "a", "", "", "", server.Factory());
  ASSERT_EQ(client.SendRequest(), kHttpOk);
  EXPECT_EQ(client.result(), kHttpOk);
  EXPECT_EQ(client.state(), 2);
  char line[VGSocket::kLineSize];
  ASSERT_EQ(client.socket().ReadLine(line), 10);
  EXPECT_STREQ(line, "X-Line: 31");
}

// One case for a body's first line: the extra headers, the body, whether the server fails a
// receive after it, and the expected count and text.
struct BodyLineCase {
  const char *name;
  std::string headers;  // header lines, each with its CRLF
  std::string body;
  bool keptOpen;  // after the body a receive fails, as at the deadline of a connection left open
  int result;
  std::string line;
};

// Names the case in test listings.
void PrintTo(const BodyLineCase &c, std::ostream *out) { *out << c.name; }

class HttpBodyLineTest : public testing::TestWithParam<BodyLineCase> {};

// The body's first line ends at its line end, the close or the
// Content-Length, whichever comes first, however the bytes are cut into
// receives.
TEST_P(HttpBodyLineTest, EndsAtTheLineEndTheCloseOrTheLength) {
  const BodyLineCase &c = GetParam();
  for (const size_t chunkSize : {size_t{1}, size_t{65536}}) {
    MemoryServer server;
    server.reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n" + c.headers + "\r\n" + c.body;
    server.chunkSize = chunkSize;
    server.failAtEnd = c.keptOpen;
    VGHttpClient client("h", 80, "a", "", "", "", server.Factory());
    ASSERT_EQ(client.SendRequest(), kHttpOk);
    ASSERT_EQ(client.result(), kHttpOk);
    char line[VGSocket::kLineSize];
    EXPECT_EQ(client.ReadBodyLine(line), c.result) << "receives of " << chunkSize;
    if (c.result >= 0) {
      EXPECT_EQ(line, c.line) << "receives of " << chunkSize;
    }
  }
}

// With a length, the line ends at the first of the length, a line end or a failure; a CR counted
// by the length still ends the line at 7. A length that is not a plain decimal count is ignored,
// so the answer depends on whether the peer closes. Example: 4294967303 would wrap to 7 in 32
// bits, so a read of "success" here would show that the value was truncated.
INSTANTIATE_TEST_SUITE_P(
    Bodies, HttpBodyLineTest,
    testing::Values(
        BodyLineCase{"length_ends_the_line", "Content-Length: 7\r\n", "success", true, 7, "success"},
        BodyLineCase{"length_right_after_the_colon", "Content-Length:7\r\n", "success", true, 7, "success"},
        BodyLineCase{"blanks_and_zeros_around_the_length", "Content-Length: \t007 \t\r\n", "success", true, 7,
                     "success"},
        BodyLineCase{"length_inside_the_word", "Content-Length: 4\r\n", "success", true, 4, "succ"},
        BodyLineCase{"zero_length", "Content-Length: 0\r\n", "success", true, 0, ""},
        BodyLineCase{"cr_as_the_last_byte", "Content-Length: 8\r\n", "success\r", true, 7, "success"},
        BodyLineCase{"line_end_before_the_length", "Content-Length: 100\r\n", "success\r\nmore", true, 7, "success"},
        BodyLineCase{"length_past_the_body", "Content-Length: 100\r\n", "success", true, -1, ""},
        BodyLineCase{"first_length_counts", "Content-Length: 4\r\nContent-Length: 7\r\n", "success", true, 4, "succ"},
        BodyLineCase{"no_length_kept_open", "", "success", true, -1, ""},
        BodyLineCase{"no_length_closed", "", "success", false, 7, "success"},
        // A length that is no plain decimal count is none: read as without one.
        BodyLineCase{"negative_length", "Content-Length: -7\r\n", "success", true, -1, ""},
        BodyLineCase{"signed_length", "Content-Length: +7\r\n", "success", true, -1, ""},
        BodyLineCase{"length_and_text", "Content-Length: 7x\r\n", "success", true, -1, ""},
        BodyLineCase{"two_lengths", "Content-Length: 7, 7\r\n", "success", true, -1, ""},
        BodyLineCase{"hexadecimal_length", "Content-Length: 0x7\r\n", "success", true, -1, ""},
        BodyLineCase{"fraction", "Content-Length: 7.0\r\n", "success", true, -1, ""},
        BodyLineCase{"length_past_an_int", "Content-Length: 4294967303\r\n", "success", true, -1, ""},
        BodyLineCase{"blank_length", "Content-Length: \r\n", "success", true, -1, ""},
        BodyLineCase{"text_length_closed", "Content-Length: abc\r\n", "success\r\n", false, 7, "success"}),
    [](const auto &info) { return std::string(info.param.name); });

// Line and byte reading must not depend on how the bytes are cut into
// receives.
class VGSocketTest : public testing::TestWithParam<size_t> {
 protected:
  // The chunk size has to be set before the socket is made, so that every receive of the test uses
  // it.
  std::unique_ptr<VGSocket> Connect(MemoryServer &server) {
    server.chunkSize = GetParam();
    auto socket = std::make_unique<VGSocket>(server.Factory());
    socket->SetTarget("h", 80);
    EXPECT_EQ(socket->Connect(), 0);
    return socket;
  }
};

// A CR ends a line and drops the byte after it. A line longer than the buffer fills it with 2047
// bytes plus a NUL and answers kLineSize, and the next read starts 2048 bytes in, leaving 952.
TEST_P(VGSocketTest, LineEndingsAndLongLines) {
  MemoryServer server;
  server.reply = "one\r\ntwo\nthree\rXfour\r\n" + std::string(3000, 'z') + "\n";
  auto socket = Connect(server);
  char line[VGSocket::kLineSize];
  EXPECT_EQ(socket->ReadLine(line), 3);
  EXPECT_STREQ(line, "one");
  EXPECT_EQ(socket->ReadLine(line), 3);
  EXPECT_STREQ(line, "two");
  EXPECT_EQ(socket->ReadLine(line), 5) << "a CR drops the byte after it, whatever it is";
  EXPECT_STREQ(line, "three");
  EXPECT_EQ(socket->ReadLine(line), 4);
  EXPECT_STREQ(line, "four");
  EXPECT_EQ(socket->ReadLine(line), VGSocket::kLineSize);
  EXPECT_EQ(std::string(line), std::string(2047, 'z'));
  EXPECT_EQ(socket->ReadLine(line), 3000 - 2048) << "the 2048th byte is lost";
  EXPECT_EQ(socket->ReadLine(line), 0) << "a closed connection reads as an empty line";
}

// A receive of 0 bytes answers 0. When 100 are asked for and the peer closes after 60, the call
// answers 60 and the socket still counts as connected.
TEST_P(VGSocketTest, ShortCountWhenThePeerCloses) {
  MemoryServer server;
  server.reply = std::string(60, 'b');
  auto socket = Connect(server);
  char buffer[100];
  EXPECT_EQ(socket->ReceiveBytes(buffer, 0), 0);
  EXPECT_EQ(socket->ReceiveBytes(buffer, 100), 60);
  EXPECT_TRUE(socket->IsConnected());
}

// The line read fails on the failed receive right after the CR. A failure before any byte also
// clears the connected state.
TEST_P(VGSocketTest, FailureBeforeAnyByteClearsConnected) {
  MemoryServer server;
  server.failAtEnd = true;
  server.reply = "ab\r";
  auto socket = Connect(server);
  char buffer[100];
  EXPECT_EQ(socket->ReceiveBytes(buffer, 2), 2);
  char line[VGSocket::kLineSize];
  EXPECT_EQ(socket->ReadLine(line), -1) << "a failure right after a CR";
  EXPECT_EQ(socket->ReceiveBytes(buffer, 10), -1);
  EXPECT_FALSE(socket->IsConnected());
}

// A chunk size of 7 cuts CR LF pairs and lines at varying points; 65536 takes each reply whole.
INSTANTIATE_TEST_SUITE_P(ChunkSizes, VGSocketTest, testing::Values(1, 7, 65536));

// A shutdown before the connect makes Connect answer 4, and the server never sees a request; after
// that, Send answers -1.
TEST(VGSocketShutdownTest, RefusesLaterConnects) {
  MemoryServer server;
  VGSocket socket(server.Factory());
  socket.SetTarget("h", 80);
  socket.Shutdown();
  EXPECT_EQ(socket.Connect(), 4);
  EXPECT_TRUE(server.requests.empty());
  EXPECT_EQ(socket.Send("x", 1), -1);
}

// Inputs of 1, 2 and 3 bytes give two, one and no padding characters; the last case checks bytes
// above 0x7f.
TEST(Base64EncodeTest, EncodesWithPadding) {
  const std::pair<const char *, const char *> cases[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"foobar", "Zm9vYmFy"},
                                                         {"\xff\xfe", "//4="}};
  // Each result is malloc'ed, so the test frees it after comparing.
  for (const auto &[text, expected] : cases) {
    char *encoded = Base64Encode(text);
    ASSERT_NE(encoded, nullptr);
    EXPECT_STREQ(encoded, expected) << text;
    std::free(encoded);
  }
}

}  // namespace
