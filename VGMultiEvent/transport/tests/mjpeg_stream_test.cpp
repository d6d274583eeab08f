// The multipart reader over an in-memory server: opening (status, boundary,
// preamble), pictures with and without Content-Length cut into receives of
// any size, and every result code the reader reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

#include "memory_server.h"
#include "mjpeg_stream.h"

namespace {

// Size of the caller's destination in every copy: 655360 bytes is larger than any picture the
// frame tests send (the largest is 250000), yet smaller than the 700000 length a fault case
// declares to get kMjpegTooSmall.
constexpr uint32_t kDestinationSize = 655360;

// Builds a whole HTTP/1.0 200 reply with a single Content-Type header; the body follows the blank
// line unchanged, so a multipart body must carry its own opening delimiter and any preamble.
std::string Reply(const std::string &contentType, const std::string &body) {
  return "HTTP/1.0 200 OK\r\nContent-Type: " + contentType + "\r\n\r\n" + body;
}

// Content type naming the boundary myboundary, which every part helper below writes as the
// delimiter line --myboundary.
const std::string kMultipart = "multipart/x-mixed-replace; boundary=myboundary";

// Picture bytes that hold line breaks, dashes and a partial delimiter, so a
// scanner that matches too early or loses bytes at a receive edge shows up.
std::string Picture(int number, size_t size) {
  // The number makes each picture differ, so a swapped or repeated picture fails the comparison;
  // letters a to z then fill up by position, and resize cuts the prefix short when size is below
  // its length, as for the sizes 7 and 1 used below.
  std::string picture = "\xff\xd8 frame " + std::to_string(number) + "\r\n--my\n-\r\n";
  while (picture.size() < size) picture += static_cast<char>('a' + picture.size() % 26);
  picture.resize(size);
  return picture;
}

// Header layouts of a part: Content-Length before or after Content-Type, or no length at all with
// CRLF or with bare LF line ends.
enum class Layout { LengthFirst, TypeFirst, TypeOnlyCrLf, TypeOnlyLf };

// One part is its headers, a blank line, the picture, then the line break and delimiter that end
// it and open the next part; with no length given, that delimiter is the only end the reader can
// find.
std::string Part(const std::string &picture, Layout layout) {
  const std::string length = "Content-Length: " + std::to_string(picture.size()) + "\r\n";
  // Spelled Image/JPEG on purpose: the frame test expects image/jpeg back from every layout, so
  // ReadFrame must report the type in lower case.
  const std::string type = "Content-Type: Image/JPEG\r\n";
  switch (layout) {
    case Layout::LengthFirst:
      return length + type + "\r\n" + picture + "\r\n--myboundary\r\n";
    case Layout::TypeFirst:
      return type + length + "\r\n" + picture + "\r\n--myboundary\r\n";
    case Layout::TypeOnlyCrLf:
      return type + "\r\n" + picture + "\r\n--myboundary\r\n";
    case Layout::TypeOnlyLf:
      // The LF layout uses bare line feeds throughout, delimiter line included, so the reader must
      // accept both line ends.
      return "Content-Type: image/jpeg\n\n" + picture + "\n--myboundary\n";
  }
  // Reached only for a value outside the four enumerators; the switch covers each of them.
  return {};
}

// Owns one stream whose connections come from the in-memory server, and destroys it when the scope
// ends, also when an ASSERT leaves the test early.
struct Stream {
  MjpegStream *stream;
  // The cookie defaults to "c"; one test passes nullptr to check that a null cookie sends no
  // Cookie header.
  explicit Stream(MemoryServer &server, const char *cookie = "c")
      : stream(MjpegStream::Create("h", 80, "surveillance/cgi/player_src.cgi", "", "", cookie, server.Factory())) {}
  ~Stream() { MjpegStream::Destroy(stream); }
  MjpegStream *operator->() const { return stream; }
};

struct FrameCase {
  Layout layout;
  size_t chunkSize;
};

// Lets gtest print a parameter as its layout number and receive size instead of raw bytes.
void PrintTo(const FrameCase &c, std::ostream *out) {
  *out << "layout " << static_cast<int>(c.layout) << ", receives of " << c.chunkSize << " bytes";
}

class MjpegFrameTest : public testing::TestWithParam<FrameCase> {};

TEST_P(MjpegFrameTest, DeliversEachPictureWholeAndInOrder) {
  MemoryServer server;
  // Receive sizes of 1, 5 and 13 bytes split headers, delimiters and line breaks at every
  // position, while 65536 cuts the 70000 and 200000 byte pictures in their middle.
  server.chunkSize = GetParam().chunkSize;
  std::vector<std::string> pictures;
  // The preamble line before the first delimiter must be skipped, not handed out as a picture.
  std::string body = "preamble\r\n--myboundary\r\n";
  // Sizes below and above one receive of 65536 bytes.
  const size_t sizes[] = {1000, 1997, 70000, 200000};
  for (int i = 0; i < 4; ++i) {
    pictures.push_back(Picture(i, sizes[i]));
    body += Part(pictures.back(), GetParam().layout);
  }
  server.reply = Reply(kMultipart, body);
  Stream stream(server);
  std::vector<char> destination(kDestinationSize);
  for (const std::string &picture : pictures) {
    // Every picture needs ReadFrame first, which reports the part type and length, then CopyFrame,
    // which hands out the bytes of that part.
    char type[MjpegStream::kPartTypeOutSize];
    uint32_t length = 0;
    ASSERT_EQ(stream->ReadFrame(type, &length), kMjpegOk);
    EXPECT_STREQ(type, "image/jpeg");
    ASSERT_EQ(length, picture.size());
    ASSERT_EQ(stream->CopyFrame(kDestinationSize, destination.data()), kMjpegOk);
    // Compares only the first length bytes, since the destination is larger than the picture.
    EXPECT_EQ(std::string(destination.data(), length), picture);
  }
  // A reconnect while reading would show as a second recorded request.
  EXPECT_EQ(server.requests.size(), 1u) << "one connection serves the whole stream";
}

// Every layout with receives of 65536 bytes, plus small odd receive sizes for the CRLF layout
// without length and for the length-first layout.
INSTANTIATE_TEST_SUITE_P(Layouts, MjpegFrameTest,
                         testing::Values(FrameCase{Layout::LengthFirst, 65536}, FrameCase{Layout::TypeFirst, 65536},
                                         FrameCase{Layout::TypeOnlyCrLf, 65536}, FrameCase{Layout::TypeOnlyLf, 65536},
                                         FrameCase{Layout::TypeOnlyCrLf, 1}, FrameCase{Layout::TypeOnlyCrLf, 13},
                                         FrameCase{Layout::LengthFirst, 5}));

// Pictures without Content-Length stay in the receive buffer until they are
// handed out, so a long stream makes the buffer move its unread bytes to
// the front again and again, in the middle of pictures of every size.
TEST(MjpegStreamTest, LongUnlengthedStreamKeepsEveryPictureWhole) {
  // 131071 and 65549 sit just off multiples of 65536, and 7 and 1 are shorter than the prefix
  // Picture writes, so receive edges land in every kind of place.
  const size_t sizes[] = {250000, 48000, 7, 131071, 65549, 200003, 1};
  // Receives smaller than most pictures, as large as one typical receive, and larger than the
  // biggest picture, so that one receive may hold several parts.
  for (const size_t chunkSize : {size_t{1000}, size_t{65536}, size_t{300000}}) {
    SCOPED_TRACE("receives of " + std::to_string(chunkSize) + " bytes");
    MemoryServer server;
    server.chunkSize = chunkSize;
    std::vector<std::string> pictures;
    std::string body = "--myboundary\r\n";
    // Forty parts cycle through the seven sizes while the line ends alternate, so each size is
    // seen with CRLF and with LF.
    for (int i = 0; i < 40; ++i) {
      pictures.push_back(Picture(i, sizes[i % std::size(sizes)]));
      body += Part(pictures.back(), i % 2 == 0 ? Layout::TypeOnlyCrLf : Layout::TypeOnlyLf);
    }
    server.reply = Reply(kMultipart, body);
    Stream stream(server);
    std::vector<char> destination(kDestinationSize);
    for (const std::string &picture : pictures) {
      char type[MjpegStream::kPartTypeOutSize];
      uint32_t length = 0;
      ASSERT_EQ(stream->ReadFrame(type, &length), kMjpegOk);
      ASSERT_EQ(length, picture.size());
      ASSERT_EQ(stream->CopyFrame(kDestinationSize, destination.data()), kMjpegOk);
      ASSERT_EQ(std::string(destination.data(), length), picture);
    }
  }
}

// One reply from the server and the result Open must return for it.
struct OpenCase {
  const char *name;
  std::string reply;
  int result;
};

// Names the case in test listings.
void PrintTo(const OpenCase &c, std::ostream *out) { *out << c.name; }

class MjpegOpenTest : public testing::TestWithParam<OpenCase> {};

// After opening, the first picture must be found behind the boundary the
// reply named, whatever its spelling.
TEST_P(MjpegOpenTest, ChecksStatusAndBoundary) {
  MemoryServer server;
  server.reply = GetParam().reply;
  Stream stream(server);
  ASSERT_EQ(stream->Open(), GetParam().result);
  // Only an opening that succeeds goes on to read the part.
  if (GetParam().result != kMjpegOk) return;
  char type[MjpegStream::kPartTypeOutSize];
  uint32_t length = 0;
  ASSERT_EQ(stream->ReadFrame(type, &length), kMjpegOk);
  // Eight zeroed bytes are enough for the four-byte body; the size given to CopyFrame is the
  // capacity of the destination.
  char picture[8] = {};
  ASSERT_EQ(stream->CopyFrame(sizeof picture, picture), kMjpegOk);
  EXPECT_EQ(std::string(picture, length), "JPEG");
}

// A single part whose body is JPEG, closed by the delimiter followed by two dashes.
std::string OnePart(const std::string &delimiter) {
  return delimiter + "\r\nContent-Type: image/jpeg\r\n\r\nJPEG\r\n" + delimiter + "--\r\n";
}

// The boundary is found with or without a blank after the semicolon, and with leading dashes
// written into the parameter; the type is matched case by case, and capitals fail; a 510-byte
// boundary is refused; 30 blank lines before the first delimiter give kMjpegNoBoundary, while one
// preamble line is fine.
INSTANTIATE_TEST_SUITE_P(
    Replies, MjpegOpenTest,
    testing::Values(
        OpenCase{"blank_after_semicolon", Reply(kMultipart, OnePart("--myboundary")), kMjpegOk},
        OpenCase{"no_blank", Reply("multipart/x-mixed-replace;boundary=myboundary", OnePart("--myboundary")), kMjpegOk},
        OpenCase{"leading_dashes", Reply("multipart/x-mixed-replace; boundary=--myboundary", OnePart("--myboundary")),
                 kMjpegOk},
        OpenCase{"inner_dash", Reply("multipart/x-mixed-replace; boundary=my-boundary", OnePart("--my-boundary")),
                 kMjpegOk},
        OpenCase{"single_picture_type", Reply("image/jpeg", "JPEG"), kMjpegNotMultipart},
        OpenCase{"capitals", Reply("Multipart/X-Mixed-Replace; boundary=b", OnePart("--b")), kMjpegNotMultipart},
        OpenCase{"no_boundary_parameter", Reply("multipart/x-mixed-replace", OnePart("--b")), kMjpegNotMultipart},
        OpenCase{"other_parameter", Reply("multipart/x-mixed-replace; charset=b", OnePart("--b")), kMjpegNotMultipart},
        OpenCase{"boundary_too_long", Reply("multipart/x-mixed-replace; boundary=" + std::string(510, 'b'), ""),
                 kMjpegNotMultipart},
        OpenCase{"no_content_type", "HTTP/1.0 200 OK\r\n\r\n" + OnePart("--b"), kMjpegBadReply},
        OpenCase{"malformed_header", "HTTP/1.0 200 OK\r\n:\r\n\r\n", kMjpegBadReply},
        OpenCase{"unauthorized", "HTTP/1.0 401 Unauthorized\r\n\r\n", kMjpegUnauthorized},
        OpenCase{"not_found", "HTTP/1.0 404 Not Found\r\n\r\n", kMjpegBadStatus},
        OpenCase{"closed_at_once", "", kMjpegConnection},
        OpenCase{"preamble_too_long", Reply(kMultipart, std::string(30, '\n') + OnePart("--myboundary")),
                 kMjpegNoBoundary}),
    [](const auto &info) { return std::string(info.param.name); });

struct FaultCase {
  const char *name;
  std::string parts;  // after the first delimiter line
  int readResult;
  int copyResult;  // when the read succeeded
};

// Names the case in test listings.
void PrintTo(const FaultCase &c, std::ostream *out) { *out << c.name; }

class MjpegFaultTest : public testing::TestWithParam<FaultCase> {};

// A fault shows either in ReadFrame or, when the read succeeds, in CopyFrame; one more read then
// shows, through the request count, whether the stream reconnected.
TEST_P(MjpegFaultTest, ReportsAndReopens) {
  MemoryServer server;
  server.reply = Reply(kMultipart, "--myboundary\r\n" + GetParam().parts);
  Stream stream(server);
  std::vector<char> destination(kDestinationSize);
  char type[MjpegStream::kPartTypeOutSize];
  uint32_t length = 0;
  const int read = stream->ReadFrame(type, &length);
  ASSERT_EQ(read, GetParam().readResult);
  // When the read fails there is nothing to copy, so the read result counts as the copy result and
  // copyResult repeats readResult for those cases.
  const int copied = read == kMjpegOk ? stream->CopyFrame(kDestinationSize, destination.data()) : read;
  EXPECT_EQ(copied, GetParam().copyResult);
  // A failure closes the stream: the next read makes a new connection and
  // starts over. Result 7 reads nothing and keeps the connection.
  const size_t expectedConnections = copied == kMjpegOk || copied == kMjpegTooSmall ? 1 : 2;
  // Its result does not matter; only whether it opened a second connection does.
  stream->ReadFrame(type, &length);
  EXPECT_EQ(server.requests.size(), expectedConnections);
}

// Declares the given length text but sends bodySize bytes of j, so the declared length and the
// body can disagree.
std::string LengthPart(const std::string &length, size_t bodySize) {
  return "Content-Type: image/jpeg\r\nContent-Length: " + length + "\r\n\r\n" + std::string(bodySize, 'j') +
         "\r\n--myboundary\r\n";
}

std::string Lines(int count, const std::string &line) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += line;
  return lines;
}

// Lengths of 700000 and -1 are read but too large to copy; 12abc and a value beyond the uint32_t
// range are refused as lengths. A length of 100 over a 10-byte body fails when the reply ends, and
// a length of 5 over 40 lines leaves no delimiter in reach. An empty body is read but not copied.
// Thirty blank lines before the type, or forty extra headers, are more than the reader takes. A
// reply that ends before any part gives kMjpegNoPartType.
INSTANTIATE_TEST_SUITE_P(
    Parts, MjpegFaultTest,
    testing::Values(
        FaultCase{"length_over_destination", LengthPart("700000", 10), kMjpegOk, kMjpegTooSmall},
        FaultCase{"negative_length", LengthPart("-1", 10), kMjpegOk, kMjpegTooSmall},
        FaultCase{"length_not_a_number", LengthPart("12abc", 10), kMjpegNoPartLength, kMjpegNoPartLength},
        FaultCase{"length_out_of_range", LengthPart("99999999999", 10), kMjpegNoPartLength, kMjpegNoPartLength},
        FaultCase{"length_without_value", "Content-Length:\r\nContent-Type: image/jpeg\r\n\r\n", kMjpegNoPartType,
                  kMjpegNoPartType},
        FaultCase{"length_longer_than_body", LengthPart("100", 10), kMjpegOk, kMjpegConnection},
        FaultCase{"length_shorter_than_body",
                  "Content-Type: image/jpeg\r\nContent-Length: 5\r\n\r\n" + Lines(40, "line\n") + "--myboundary\r\n",
                  kMjpegOk, kMjpegNoBoundary},
        FaultCase{"empty_body", "Content-Type: image/jpeg\r\n\r\n--myboundary\r\n", kMjpegOk, kMjpegTooSmall},
        FaultCase{"no_part_type", Lines(30, "\n") + "Content-Type: image/jpeg\r\n\r\nx\r\n--myboundary\r\n",
                  kMjpegNoPartType, kMjpegNoPartType},
        FaultCase{"type_without_value", "Content-Type:\r\n\r\n", kMjpegNoPartType, kMjpegNoPartType},
        FaultCase{"endless_part_headers", "Content-Type: image/jpeg\r\n" + Lines(40, "X-Header: 1\r\n"),
                  kMjpegNoPartLength, kMjpegNoPartLength},
        FaultCase{"body_without_boundary", "Content-Type: image/jpeg\r\n\r\n" + std::string(300000, 'j'),
                  kMjpegNoBoundary, kMjpegNoBoundary},
        FaultCase{"closed_inside_body", "Content-Type: image/jpeg\r\n\r\nshort", kMjpegConnection, kMjpegConnection},
        FaultCase{"closed_before_part", "", kMjpegNoPartType, kMjpegNoPartType}),
    [](const auto &info) { return std::string(info.param.name); });

// A read that fails leaves no part to copy: the length of the part before
// it, here longer than the frame buffer, must not be handed out again.
TEST(MjpegStreamTest, CopyAfterAFailedReadHandsOutNothing) {
  MemoryServer server;
  // A part that declares its length may be 1000 bytes larger than the frame buffer, and the test
  // expects it to be read and copied.
  const std::string picture = Picture(0, MjpegStream::kFrameBufferSize + 1000);
  server.reply =
      Reply(kMultipart, "--myboundary\r\n" + Part(picture, Layout::TypeFirst) + Lines(30, "X-Header: 1\r\n"));
  Stream stream(server);
  std::vector<char> destination(kDestinationSize);
  char type[MjpegStream::kPartTypeOutSize];
  uint32_t length = 0;
  ASSERT_EQ(stream->ReadFrame(type, &length), kMjpegOk);
  ASSERT_EQ(stream->CopyFrame(kDestinationSize, destination.data()), kMjpegOk);
  // Marks every byte, so any byte a later copy writes is counted.
  std::fill(destination.begin(), destination.end(), '?');
  ASSERT_EQ(stream->ReadFrame(type, &length), kMjpegNoPartType);
  // The result is ignored; only the untouched destination is checked.
  stream->CopyFrame(kDestinationSize, destination.data());
  EXPECT_EQ(std::count(destination.begin(), destination.end(), '?'), kDestinationSize)
      << "bytes of no picture were copied";
}

// A part without Content-Length must end, delimiter included, within the
// frame buffer: exactly at its end it still fits, one byte more does not.
TEST(MjpegStreamTest, UnlengthedPartFillsTheFrameBufferAtMost) {
  // Fourteen bytes: the line break and the delimiter line that end a part without length.
  const size_t delimiterAndBreak = std::string("\r\n--myboundary").size();
  for (const size_t extra : {0, 1}) {
    MemoryServer server;
    // Picture plus line break plus delimiter is exactly kFrameBufferSize bytes when extra is 0,
    // and one byte more when extra is 1.
    const std::string picture = Picture(0, MjpegStream::kFrameBufferSize - delimiterAndBreak + extra);
    server.reply = Reply(kMultipart, "--myboundary\r\n" + Part(picture, Layout::TypeOnlyCrLf));
    Stream stream(server);
    char type[MjpegStream::kPartTypeOutSize];
    uint32_t length = 0;
    EXPECT_EQ(stream->ReadFrame(type, &length), extra == 0 ? kMjpegOk : kMjpegNoBoundary) << extra;
  }
}

TEST(MjpegStreamTest, EmptyBodyIsRefusedAndTheNextPartFollows) {
  MemoryServer server;
  server.reply = Reply(kMultipart, "--myboundary\r\nContent-Type: image/jpeg\r\n\r\n--myboundary\r\n" +
                                       std::string("Content-Type: image/jpeg\r\n\r\nnext\r\n--myboundary\r\n"));
  Stream stream(server);
  char type[MjpegStream::kPartTypeOutSize];
  uint32_t length = 0;
  char picture[16];
  ASSERT_EQ(stream->ReadFrame(type, &length), kMjpegOk);
  // An empty body is reported as the largest uint32_t value, which CopyFrame refuses as too large
  // for the 16-byte destination; kMjpegTooSmall keeps the connection, so the next part is still
  // read.
  EXPECT_EQ(length, 4294967295u);
  EXPECT_EQ(stream->CopyFrame(sizeof picture, picture), kMjpegTooSmall);
  ASSERT_EQ(stream->ReadFrame(type, &length), kMjpegOk);
  ASSERT_EQ(stream->CopyFrame(sizeof picture, picture), kMjpegOk);
  EXPECT_EQ(std::string(picture, length), "next");
}

// A null host or a negative port gives a stream on which Open, ReadFrame and CopyFrame all return
// kMjpegNoContext; Destroy is still called on each.
TEST(MjpegStreamTest, BadArgumentsAndMissingContext) {
  MemoryServer server;
  server.reply = Reply(kMultipart, "--myboundary\r\n" + LengthPart("3", 3));
  MjpegStream *withoutHost = MjpegStream::Create(nullptr, 80, "u", "", "", "", server.Factory());
  MjpegStream *negativePort = MjpegStream::Create("h", -1, "u", "", "", "", server.Factory());
  char type[MjpegStream::kPartTypeOutSize];
  uint32_t length = 0;
  char picture[4];
  for (MjpegStream *stream : {withoutHost, negativePort}) {
    EXPECT_EQ(stream->Open(), kMjpegNoContext);
    EXPECT_EQ(stream->ReadFrame(type, &length), kMjpegNoContext);
    EXPECT_EQ(stream->CopyFrame(sizeof picture, picture), kMjpegNoContext);
    MjpegStream::Destroy(stream);
  }
  Stream stream(server, nullptr);
  // A null type buffer is refused, yet the next read still gets the first part, so the refusal
  // used up nothing of the stream.
  EXPECT_EQ(stream->ReadFrame(nullptr, &length), kMjpegNoDestination);
  ASSERT_EQ(stream->ReadFrame(type, &length), kMjpegOk);
  // A zero size and a null destination are both refused, and the part stays available for the copy
  // that follows.
  EXPECT_EQ(stream->CopyFrame(0, picture), kMjpegNoDestination);
  EXPECT_EQ(stream->CopyFrame(sizeof picture, nullptr), kMjpegNoDestination);
  EXPECT_EQ(stream->CopyFrame(sizeof picture, picture), kMjpegOk);
  // requests.at(0) holds the request text as the server received it.
  EXPECT_EQ(server.requests.at(0).find("Cookie"), std::string::npos) << "a null cookie is an empty one";
}

// The factory throws, and ReadFrame reports kMjpegConnection instead of passing the exception on
// to the caller.
TEST(MjpegStreamTest, StartUpFailureOfTheNetworkLayerIsAConnectionFailure) {
  MjpegStream *stream =
      MjpegStream::Create("h", 80, "u", "", "", "", [](const std::string &, int) -> std::unique_ptr<StreamConnection> {
        throw std::runtime_error("Could not start WSA");
      });
  char type[MjpegStream::kPartTypeOutSize];
  uint32_t length = 0;
  EXPECT_EQ(stream->ReadFrame(type, &length), kMjpegConnection);
  MjpegStream::Destroy(stream);
}

TEST(MjpegStreamTest, RefusedRequestTextIsNotSent) {
  MemoryServer server;
  // A cookie holding a line break is refused with kMjpegBadReply before any connection is made.
  Stream stream(server, "id=1\r\nX-Evil: 1");
  EXPECT_EQ(stream->Open(), kMjpegBadReply);
  EXPECT_TRUE(server.requests.empty()) << "not even a connection is made";
}

TEST(MjpegStreamTest, InterruptedStreamMakesNoNewConnection) {
  MemoryServer server;
  server.reply = Reply(kMultipart, "--myboundary\r\n" + LengthPart("3", 3));
  server.chunkSize = 1;  // nothing read ahead
  Stream stream(server);
  ASSERT_EQ(stream->Open(), kMjpegOk);
  // After Interrupt, one read fails with some code, the next reports kMjpegConnection, and no
  // second request is made.
  stream->Interrupt();
  char type[MjpegStream::kPartTypeOutSize];
  uint32_t length = 0;
  EXPECT_NE(stream->ReadFrame(type, &length), kMjpegOk) << "the shut-down connection reads nothing more";
  EXPECT_EQ(stream->ReadFrame(type, &length), kMjpegConnection);
  EXPECT_EQ(server.requests.size(), 1u);
}

}  // namespace
