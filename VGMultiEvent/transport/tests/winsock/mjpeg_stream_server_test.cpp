// The motion-JPEG reader over real Winsock sockets against the stand-in
// appliance web server: whole pictures in order, the request bytes as the
// server saw them, and each fault of the server mapped to its result code.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "mjpeg_stream.h"
#include "test_server.h"
#include "vg_http_client.h"

namespace {

// Larger than any picture the server sends, and smaller than the length the length=over fault
// declares.
constexpr uint32_t kDestinationSize = 655360;
// Between the 300 ms delay that must still succeed and the 3000 ms delay that must time out.
constexpr int kShortTimeoutMs = 1000;
// Each test appends query parameters that tell the server which shape or fault to produce.
const std::string kStreamPath = "surveillance/cgi/player_src.cgi?eventid=7&timestamp=0&playrate=1&pace=0";

// Owns one stream to the loopback address over real socket connections, plus the destination and
// the length of the last picture read.
struct Reader {
  MjpegStream *stream;
  std::vector<char> destination = std::vector<char>(kDestinationSize);
  uint32_t length = 0;

  explicit Reader(const std::string &url, const char *cookie = "", int port = test_server::Port(),
                  int timeoutMs = kDefaultReceiveTimeoutMs)
      : stream(MjpegStream::Create("127.0.0.1", port, url.c_str(), "", "", cookie, SocketConnections(timeoutMs))) {}
  ~Reader() { MjpegStream::Destroy(stream); }

  // The result of reading one picture: ReadFrame's when it fails, else CopyFrame's.
  int Next() {
    char type[MjpegStream::kPartTypeOutSize];
    const int read = stream->ReadFrame(type, &length);
    // length keeps the value ReadFrame reported, so Picture can cut the copied bytes to size.
    return read != kMjpegOk ? read : stream->CopyFrame(kDestinationSize, destination.data());
  }
  // Only meaningful after Next returned kMjpegOk.
  std::string Picture() const { return std::string(destination.data(), length); }
};

class MjpegStreamServerTest : public testing::TestWithParam<std::string> {};

TEST_P(MjpegStreamServerTest, ReadsEveryPictureWholeAndInOrder) {
  // Six parts from frame 60 give frames 60 to 65; after the closing delimiter the server closes,
  // and the next read reports kMjpegNoPartType.
  Reader reader(kStreamPath + "&framestart=60&parts=6" + GetParam());
  for (int frame = 60; frame < 66; ++frame) {
    ASSERT_EQ(reader.Next(), kMjpegOk) << "frame " << frame;
    EXPECT_EQ(reader.Picture(), test_server::Frame(frame)) << "frame " << frame;
  }
  EXPECT_EQ(reader.Next(), kMjpegNoPartType) << "the server closed after the closing delimiter";
}

// The default, without Content-Length, bare LF line ends, dashes in the boundary parameter, an
// inner dash without length, and a faster rate.
INSTANTIATE_TEST_SUITE_P(Shapes, MjpegStreamServerTest,
                         testing::Values("", "&length=none", "&eol=lf", "&eol=lf&length=none", "&boundary=dashes",
                                         "&boundary=inner&length=none", "&playrate=4&pace=-1"));

struct RequestCase {
  const char *tag;
  std::string url;
  const char *cookie;
  std::string expected;
};

// Names the case in test listings.
void PrintTo(const RequestCase &c, std::ostream *out) { *out << c.tag; }

class RequestBytesTest : public testing::TestWithParam<RequestCase> {};

TEST_P(RequestBytesTest, ServerSeesExactlyTheRequest) {
  const RequestCase &c = GetParam();
  // The tag in the URL lets the server record this request under that name.
  Reader reader(c.url + "&tag=" + c.tag, c.cookie);
  ASSERT_EQ(reader.Next(), kMjpegOk);
  EXPECT_EQ(test_server::Recorded(c.tag), c.expected);
}

const std::string kPlayerUrl =
    "surveillance/cgi/player_src.cgi?eventid=3&framestart=0&timestamp=1700000000&playrate=1&checkpgid=0"
    "&cookie_cms=abc&isCrossSite=0&changerate=1&pace=0";

// The request is a GET over HTTP/1.0 with one leading slash, even when the path starts with two; a
// Cookie line is sent only for a non-empty cookie.
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestBytesTest,
    testing::Values(RequestCase{"cookie", kPlayerUrl, "session=abc",
                                "GET /" + kPlayerUrl + "&tag=cookie HTTP/1.0\r\nCookie: session=abc\r\n\r\n"},
                    RequestCase{"no_cookie", kPlayerUrl, "", "GET /" + kPlayerUrl + "&tag=no_cookie HTTP/1.0\r\n\r\n"},
                    RequestCase{"slashes", "//" + kPlayerUrl, "",
                                "GET /" + kPlayerUrl + "&tag=slashes HTTP/1.0\r\n\r\n"}),
    [](const auto &info) { return std::string(info.param.tag); });

struct FaultCase {
  const char *name;
  std::string query;
  int goodPictures;  // pictures read before the fault shows
  int result;
};

// Names the case in test listings.
void PrintTo(const FaultCase &c, std::ostream *out) { *out << c.name; }

class ServerFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(ServerFaultTest, MapsToResultCode) {
  const FaultCase &c = GetParam();
  // The short receive timeout bounds the stall and delay cases.
  Reader reader(kStreamPath + "&framestart=0" + c.query, "", test_server::Port(), kShortTimeoutMs);
  for (int picture = 0; picture < c.goodPictures; ++picture) ASSERT_EQ(reader.Next(), kMjpegOk) << picture;
  EXPECT_EQ(reader.Next(), c.result);
}

// A clean close after two pictures gives kMjpegNoPartType, while a reset or stall gives
// kMjpegConnection; an HTTP/2.0 status line is a bad status; a chunked reply is refused as
// kMjpegBadReply.
INSTANTIATE_TEST_SUITE_P(Faults, ServerFaultTest,
                         testing::Values(FaultCase{"unauthorized", "&status=401", 0, kMjpegUnauthorized},
                                         FaultCase{"not_found", "&status=404", 0, kMjpegBadStatus},
                                         FaultCase{"other_version", "&version=HTTP/2.0", 0, kMjpegBadStatus},
                                         FaultCase{"no_content_type", "&type=none", 0, kMjpegBadReply},
                                         FaultCase{"header_flood", "&header_flood=1", 0, kMjpegBadReply},
                                         FaultCase{"single_picture", "&type=single", 0, kMjpegNotMultipart},
                                         FaultCase{"capital_type", "&type=capital", 0, kMjpegNotMultipart},
                                         FaultCase{"no_boundary", "&boundary=none", 0, kMjpegNotMultipart},
                                         FaultCase{"no_part_type", "&part_type=none", 0, kMjpegNoPartType},
                                         FaultCase{"length_not_a_number", "&length=text", 0, kMjpegNoPartLength},
                                         FaultCase{"body_without_boundary", "&endless=1", 0, kMjpegNoBoundary},
                                         FaultCase{"length_over_destination", "&length=over", 0, kMjpegTooSmall},
                                         FaultCase{"negative_length", "&length=negative", 0, kMjpegTooSmall},
                                         FaultCase{"length_past_the_end", "&length=long&parts=3", 0, kMjpegConnection},
                                         FaultCase{"closed_after_two", "&parts=5&close_after=2", 2, kMjpegNoPartType},
                                         FaultCase{"reset_after_two", "&parts=5&reset_after=2", 2, kMjpegConnection},
                                         FaultCase{"stalled_after_two", "&parts=5&stall_after=2", 2, kMjpegConnection},
                                         FaultCase{"slow_reply_within_time_out", "&delay=300&parts=1", 1,
                                                   kMjpegNoPartType},
                                         FaultCase{"reply_later_than_time_out", "&delay=3000", 0, kMjpegConnection},
                                         FaultCase{"chunked_reply", "&chunked=1", 0, kMjpegBadReply}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ServerFaultTest, RefusedConnectionIsAConnectionFailure) {
  Reader reader(kStreamPath, "", test_server::RefusedPort());
  EXPECT_EQ(reader.stream->Open(), kMjpegConnection);
}

// The body is handed out unchanged: picture content is not checked.
TEST(ServerFaultTest, BodyThatIsNoPictureIsDeliveredAsIs) {
  Reader reader(kStreamPath + "&framestart=5&body=text");
  ASSERT_EQ(reader.Next(), kMjpegOk);
  EXPECT_EQ(reader.Picture(), "this is not a picture 5");
}

TEST(ServerFaultTest, StallEndsWithinTheReceiveTimeOut) {
  Reader reader(kStreamPath + "&parts=3&stall_after=1", "", test_server::Port(), kShortTimeoutMs);
  ASSERT_EQ(reader.Next(), kMjpegOk);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(reader.Next(), kMjpegConnection);
  const auto waited = std::chrono::steady_clock::now() - start;
  // The stall must last about the receive timeout: from 100 ms less to 1500 ms more.
  EXPECT_GE(waited, std::chrono::milliseconds(kShortTimeoutMs - 100));
  EXPECT_LT(waited, std::chrono::milliseconds(kShortTimeoutMs + 1500));
}

// After the end of the stream, the next read connects again and the server starts over at frame
// 10, so both rounds see frames 10 and 11.
TEST(ServerFaultTest, ReadAfterAFailureReconnects) {
  Reader reader(kStreamPath + "&framestart=10&parts=2&tag=again");
  for (int round = 0; round < 2; ++round) {
    for (int frame = 10; frame < 12; ++frame) {
      ASSERT_EQ(reader.Next(), kMjpegOk);
      EXPECT_EQ(reader.Picture(), test_server::Frame(frame));
    }
    EXPECT_EQ(reader.Next(), kMjpegNoPartType) << "end of the stream";
  }
}

// SendRequest must succeed, and the body line success must follow; the recorded request shows the
// Cookie line before the Basic Authorization line.
TEST(HttpClientServerTest, RateChangeRequestWithAuthorization) {
  VGHttpClient client("127.0.0.1", test_server::Port(),
                      "/surveillance/cgi/event.cgi?action=player_set_rate&rate=2&tag=rate", "admin", "pw", "id=1",
                      SocketConnections());
  ASSERT_EQ(client.SendRequest(), kHttpOk);
  EXPECT_EQ(client.result(), kHttpOk);
  char line[VGSocket::kLineSize];
  // ReadLine returns 7, the length of success without its line end.
  EXPECT_EQ(client.socket().ReadLine(line), 7);
  EXPECT_STREQ(line, "success");
  EXPECT_EQ(test_server::Recorded("rate"),
            "GET /surveillance/cgi/event.cgi?action=player_set_rate&rate=2&tag=rate HTTP/1.0\r\n"
            "Cookie: id=1\r\nAuthorization: Basic YWRtaW46cHc=\r\n\r\n");
}

}  // namespace
