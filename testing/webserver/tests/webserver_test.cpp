// The stand-in web server seen from a raw client on 127.0.0.1: the exact
// bytes of a stream, the fault scenarios that the transport tests depend on,
// the recorded requests and the port that refuses.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixture_names.h"
#include "libvlc2/event_stream_format.h"
#include "read_whole_file.h"
#include "solid_jpeg.h"

namespace {

namespace fs = std::filesystem;

// Starts the server program in a child process for one test, in a scratch folder named after that
// test, and stops it when it goes out of scope.
class RunningServer {
 public:
  RunningServer() {
    folder_ = fs::path(WEBSERVER_SCRATCH) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears what an earlier run of the same test left, so the old port file cannot be read as
    // this run's.
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "requests");
    pid_ = fork();
    if (pid_ == 0) {
      const std::string portFile = (folder_ / "port").string();
      const std::string log = (folder_ / "requests").string();
      // In the child, replaces the process with the server; its lifetime of 30 seconds limits how
      // long a leaked server can stay alive.
      execl(WEBSERVER_PROGRAM, WEBSERVER_PROGRAM, "--fixtures", WEBSERVER_FIXTURES, "--port-file", portFile.c_str(),
            "--request-log", log.c_str(), "--lifetime", "30", static_cast<char *>(nullptr));
      // Reached only if execl fails; _exit skips the test framework's cleanup in the child.
      _exit(127);
    }
    // Waits up to 100 * 50 ms = 5 s for the port file. If it never appears, both ports stay 0 and
    // later connects fail.
    for (int tries = 0; tries < 100 && !fs::exists(folder_ / "port"); ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The file holds the listening port and then the refusing port, separated by white space.
    std::istringstream(ReadWholeFileOrEmpty(folder_ / "port")) >> port_ >> refusedPort_;
  }
  // Reaps the child so no zombie outlives the test.
  ~RunningServer() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

  int port() const { return port_; }
  int refusedPort() const { return refusedPort_; }
  std::string Recorded(const std::string &tag) const {
    return ReadWholeFileOrEmpty(folder_ / "requests" / ("request-" + tag + ".txt"));
  }

 private:
  fs::path folder_;
  pid_t pid_ = -1;
  int port_ = 0;
  int refusedPort_ = 0;
};

// -1 when connecting fails; otherwise the socket.
int ConnectTo(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Five seconds: a recv that waits longer returns -1, so a silent server cannot hang a test.
  const timeval timeout{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sends the request and reads until the server closes (or 5 s of silence).
std::string Fetch(int port, const std::string &request, bool *reset = nullptr) {
  const int fd = ConnectTo(port);
  EXPECT_GE(fd, 0);
  if (fd < 0) return {};
  // MSG_NOSIGNAL turns a write to a closed peer into an error return rather than SIGPIPE.
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string reply;
  char buffer[65536];
  ssize_t received;
  while ((received = recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, static_cast<size_t>(received));
  if (reset != nullptr) *reset = received < 0 && errno == ECONNRESET;
  close(fd);
  return reply;
}

// An HTTP/1.0 request with no header lines.
std::string Get(const std::string &target) { return "GET /" + target + " HTTP/1.0\r\n\r\n"; }

std::string Frame(int frame) { return ReadWholeFileOrEmpty(fs::path(WEBSERVER_FIXTURES) / FrameFixtureName(frame)); }
std::string Rows(int picture) { return ReadWholeFileOrEmpty(fs::path(WEBSERVER_FIXTURES) / RowsFixtureName(picture)); }

const std::string kStream = "surveillance/cgi/player_src.cgi?eventid=1&pace=0&framestart=";

TEST(WebserverTest, StreamsFramesFromTheRequestedStart) {
  RunningServer server;
  // Starting at frame 62 with two parts, the reply must carry frames 62 and 63 byte for byte, then
  // the closing boundary.
  const std::string reply = Fetch(server.port(), Get(kStream + "62&parts=2"));
  const std::string expected =
      "HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=vgframe\r\n"
      "Cache-Control: no-cache\r\n\r\n--vgframe\r\n"
      "Content-Type: image/jpeg\r\nContent-Length: " +
      std::to_string(Frame(62).size()) + "\r\n\r\n" + Frame(62) +
      "\r\n--vgframe\r\n"
      "Content-Type: image/jpeg\r\nContent-Length: " +
      std::to_string(Frame(63).size()) + "\r\n\r\n" + Frame(63) + "\r\n--vgframe--\r\n";
  EXPECT_EQ(reply, expected);
}

TEST(WebserverTest, ScenariosShapeTheReply) {
  RunningServer server;
  const struct {
    std::string query;
    std::string contains;
    std::string absent;
  } cases[] = {
      {"0&parts=1&length=none", "Content-Type: image/jpeg\r\n\r\n\xff\xd8", "Content-Length"},
      {"0&parts=1&eol=lf", "OK\nContent-Type: multipart", "\r"},
      {"0&parts=1&status=401", "HTTP/1.0 401 Unauthorized\r\n", ""},
      {"0&parts=1&version=HTTP/2.0", "HTTP/2.0 200 OK\r\n", ""},
      {"0&parts=1&boundary=dashes", "boundary=--vgframe\r\n", "----vgframe"},
      {"0&parts=1&boundary=inner", "boundary=vg-frame\r\n", ""},
      {"0&parts=1&boundary=none", "Content-Type: multipart/x-mixed-replace\r\n", "boundary"},
      {"0&parts=1&type=single", "Content-Type: image/jpeg\r\nCache", "multipart"},
      {"0&parts=1&type=none", "200 OK\r\nCache-Control", "multipart"},
      {"0&parts=1&length=negative", "Content-Length: -1\r\n", ""},
      {"0&parts=1&length=text", "Content-Length: abc\r\n", ""},
      {"0&parts=1&part_type=none", "--vgframe\r\nContent-Length:", "image/jpeg"},
      {"0&parts=1&body=text", "\r\n\r\nthis is not a picture 0\r\n--vgframe--", "\xff\xd8"},
      {"5&parts=3&text_part=1", "\r\n\r\nthis is not a picture 6\r\n--vgframe\r\n", ""},
      {"0&parts=3&close_after=1", "--vgframe\r\n", "--vgframe--"},
      {"6&parts=1&picture=rows", "\r\n\r\n" + Rows(1) + "\r\n--vgframe--", Frame(6)},
  };
  // Each case needs its contains text somewhere in the reply; an empty absent text skips the
  // second check.
  for (const auto &c : cases) {
    const std::string reply = Fetch(server.port(), Get(kStream + c.query));
    EXPECT_NE(reply.find(c.contains), std::string::npos) << c.query << "\n" << reply;
    if (!c.absent.empty()) {
      EXPECT_EQ(reply.find(c.absent), std::string::npos) << c.query;
    }
  }
}

TEST(WebserverTest, ResetsAndRefuses) {
  RunningServer server;
  bool reset = false;
  const std::string reply = Fetch(server.port(), Get(kStream + "0&parts=3&reset_after=1"), &reset);
  EXPECT_TRUE(reset);
  // Half of frame 1, the second picture, must end the reply just before the reset.
  const std::string half = Frame(1).substr(0, Frame(1).size() / 2);
  EXPECT_EQ(reply.substr(reply.size() - half.size()), half) << "half of the second picture before the reset";
  // The bound but not listening socket refuses, so ConnectTo returns -1.
  EXPECT_EQ(ConnectTo(server.refusedPort()), -1);
}

TEST(WebserverTest, RecordsRequestsAndAnswersTheRateChange) {
  RunningServer server;
  const std::string request =
      "GET /surveillance/cgi/event.cgi?action=player_set_rate&rate=2&tag=rate HTTP/1.0\r\nCookie: id=7\r\n\r\n";
  EXPECT_EQ(Fetch(server.port(), request), "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nsuccess\r\n");
  // The recorded file holds the raw request bytes unchanged, Cookie line included.
  EXPECT_EQ(server.Recorded("rate"), request);
  // "../x" contains '.' and '/', which UsableTag rejects; as the first untagged request, it is
  // recorded as request-1.txt.
  EXPECT_EQ(Fetch(server.port(), Get("other?tag=../x")).substr(0, 22), "HTTP/1.0 404 Not Found");
  EXPECT_FALSE(server.Recorded("1").empty()) << "an unusable tag is replaced by a number";
}

TEST(WebserverTest, CookieParametersPickTheScenarioOfFixedUrls) {
  RunningServer server;
  const std::string rate = "GET /surveillance/cgi/event.cgi?action=player_set_rate&rate=2 HTTP/1.0\r\nCookie: ";
  const struct {
    std::string cookie;
    std::string reply;
  } cases[] = {
      {"id=7", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nsuccess\r\n"},
      {"id=7; reply=failed", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nfailed\r\n"},
      {"status=500;reply=x", "HTTP/1.0 500 Status\r\nContent-Type: text/plain\r\n\r\nsuccess\r\n"},
      {"reply=close", ""},
      {"content_length=abc", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: abc\r\n\r\nsuccess\r\n"},
  };
  // Each cookie alone changes the rate answer, and "reply=close" yields an empty reply.
  for (const auto &c : cases) EXPECT_EQ(Fetch(server.port(), rate + c.cookie + "\r\n\r\n"), c.reply) << c.cookie;
  const std::string query =
      "GET /" + kStream + "0&parts=1&status=200 HTTP/1.0\r\nCookie: status=404; chunked=1\r\n\r\n";
  const std::string reply = Fetch(server.port(), query);
  // The query's status=200 overrides the cookie's 404, while the cookie's chunked=1 still applies.
  EXPECT_EQ(reply.substr(0, 15), "HTTP/1.0 200 OK") << "the query wins over the cookie";
  EXPECT_NE(reply.find("\r\nTransfer-Encoding: chunked\r\n"), std::string::npos);
}

TEST(WebserverTest, StallsForTheTimeAskedThenCloses) {
  RunningServer server;
  const struct {
    std::string request;
    std::string reply;  // what came before the close
  } cases[] = {
      {Get("surveillance/cgi/event.cgi?action=player_set_rate&rate=2&stall_ms=400"), ""},
      {Get(kStream + "0&parts=5&stall_after=1&stall_ms=400"), Frame(0)},
      {Get(kStream + "0&parts=5&stall_at_frame=1&stall_ms=400"), Frame(0)},
      {Get(kStream + "3&parts=5&stall_at_frame=1&stall_ms=400"), ""},
  };
  for (const auto &c : cases) {
    const auto start = std::chrono::steady_clock::now();
    const std::string reply = Fetch(server.port(), c.request);
    const auto waited = std::chrono::steady_clock::now() - start;
    // Each stall must last at least its 400 ms; the 3000 ms ceiling keeps this below Fetch's 5 s
    // receive timeout.
    EXPECT_GE(waited, std::chrono::milliseconds(400)) << c.request;
    EXPECT_LT(waited, std::chrono::milliseconds(3000)) << c.request;
    if (c.reply.empty()) {
      EXPECT_EQ(reply, "") << c.request;
    } else {
      EXPECT_NE(reply.find(c.reply), std::string::npos) << c.request;
      // Nothing from the second frame may arrive before the close.
      EXPECT_EQ(reply.find(Frame(1)), std::string::npos) << c.request;
    }
  }
}

// A keep-alive answer: its body, without a line end, is all that comes,
// and the connection stays open until the client closes it.
TEST(WebserverTest, KeepAliveRateAnswerLeavesTheConnectionOpen) {
  RunningServer server;
  const struct {
    std::string query;
    std::string answer;
  } cases[] = {
      {"&keep_alive=1&version=HTTP/1.1",
       "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 7\r\nConnection: keep-alive\r\n\r\nsuccess"},
      {"&keep_alive=1&reply=failed&content_length=9",
       "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 9\r\nConnection: keep-alive\r\n\r\nfailed"},
  };
  for (const auto &c : cases) {
    const int fd = ConnectTo(server.port());
    ASSERT_GE(fd, 0);
    const std::string request = Get("surveillance/cgi/event.cgi?action=player_set_rate&rate=2" + c.query);
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    char buffer[4096];
    // Reads only up to the expected length, because the server never closes and recv would
    // otherwise wait for its 5 s timeout.
    while (reply.size() < c.answer.size()) {
      const ssize_t received = recv(fd, buffer, sizeof buffer, 0);
      if (received <= 0) break;
      reply.append(buffer, static_cast<size_t>(received));
    }
    EXPECT_EQ(reply, c.answer) << c.query;
    pollfd waiting{fd, POLLIN, 0};
    // poll returns 0 only if, within 300 ms, no data came and the server did not close.
    EXPECT_EQ(poll(&waiting, 1, 300), 0) << c.query << ": nothing more, and no close";
    close(fd);
  }
}

// A client that closes its side of a stalled connection: an appliance that
// runs notices and closes too; one stopped whole (deaf) keeps it open.
TEST(WebserverTest, DeafStallOutlastsTheClientsClose) {
  RunningServer server;
  const struct {
    std::string request;
    bool deaf;
  } cases[] = {
      {Get("surveillance/cgi/event.cgi?action=player_set_rate&rate=2&stall_ms=600"), false},
      {Get("surveillance/cgi/event.cgi?action=player_set_rate&rate=2&stall_ms=600&deaf=1"), true},
      {Get(kStream + "0&parts=5&stall_after=1&stall_ms=600&deaf=1"), true},
  };
  for (const auto &c : cases) {
    const int fd = ConnectTo(server.port());
    ASSERT_GE(fd, 0);
    send(fd, c.request.data(), c.request.size(), MSG_NOSIGNAL);
    // Gives the request time to reach the server before the client half-closes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = std::chrono::steady_clock::now();
    // Closes only the sending side, so the client can still see when the server closes.
    shutdown(fd, SHUT_WR);
    char buffer[65536];
    // Drains until the server closes; the time this takes shows whether the server noticed the
    // half-close.
    while (recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    close(fd);
    if (c.deaf) {
      EXPECT_GE(waited, std::chrono::milliseconds(400)) << c.request;
      EXPECT_LT(waited, std::chrono::milliseconds(3000)) << c.request;
    } else {
      EXPECT_LT(waited, std::chrono::milliseconds(400)) << c.request;
    }
  }
}

TEST(WebserverTest, DripsPicturesByteByByte) {
  RunningServer server;
  const auto start = std::chrono::steady_clock::now();
  const std::string reply = Fetch(server.port(), Get(kStream + "0&parts=1&length=none&drip=1"));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_NE(reply.find(Frame(0) + "\r\n--vgframe--"), std::string::npos);
  // A lower bound only: Frame(0).size() bytes at one per millisecond take at least that many
  // milliseconds.
  EXPECT_GE(took, std::chrono::milliseconds(Frame(0).size())) << "one byte a millisecond";

  const std::string answer = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nsuccess\r\n";
  const auto rateStart = std::chrono::steady_clock::now();
  EXPECT_EQ(answer, Fetch(server.port(), Get("surveillance/cgi/event.cgi?action=player_set_rate&rate=2&drip=5")));
  EXPECT_GE(std::chrono::steady_clock::now() - rateStart, std::chrono::milliseconds(5 * answer.size()))
      << "the rate answer, one byte every 5 ms";
}

// An event stream reply cut into its parts: the header numbers and the
// pictures; complete when the end record closed it.
struct EventStream {
  std::string head;
  bool headerRead = false;
  event_stream::Header header;
  std::vector<std::string> pictures;
  bool complete = false;
};

// Splits an event stream reply into its HTTP head, its fixed-size header, and pictures. Each
// picture follows a 4-byte little-endian length, and a zero length is the end record. complete is
// true only when nothing follows that record, and a truncated header or picture stops the split
// where it is.
EventStream SplitEventStream(const std::string &reply) {
  EventStream stream;
  size_t at = reply.find("\r\n\r\n");
  // Without the blank line there is no head, so every field keeps its default.
  if (at == std::string::npos) return stream;
  stream.head = reply.substr(0, at + 4);
  at += 4;
  const auto bytes = reinterpret_cast<const unsigned char *>(reply.data());
  if (reply.size() < at + event_stream::kHeaderBytes || !event_stream::ParseHeader(bytes + at, stream.header))
    return stream;
  stream.headerRead = true;
  at += event_stream::kHeaderBytes;
  while (reply.size() >= at + 4) {
    const uint32_t size = event_stream::ReadLittleEndian32(bytes + at);
    at += 4;
    if (size == 0) {
      stream.complete = at == reply.size();
      break;
    }
    // A picture cut short by an early close is dropped, not kept in part.
    if (reply.size() < at + size) break;
    stream.pictures.push_back(reply.substr(at, size));
    at += size;
  }
  return stream;
}

// The bytes the server should send for a frame, from the same encoder and colour.
std::string FramePicture(int width, int height, int frame) {
  return EncodeSolidBlockJpeg(width, height, [&](int, int) { return FrameColour(frame); });
}

const std::string kEventStream = "surveillance/cgi/event.cgi?action=eventStream&eventId=7&cookie=c&isCrossSite=0";

TEST(WebserverTest, EventStreamSendsItsHeaderAndNumberedPictures) {
  RunningServer server;
  const EventStream stream =
      SplitEventStream(Fetch(server.port(), Get(kEventStream + "&fps=4&duration=1100&width=20&height=16")));
  EXPECT_EQ(stream.head,
            "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\nCache-Control: no-cache\r\n\r\n");
  ASSERT_TRUE(stream.headerRead);
  EXPECT_EQ(stream.header.framesPerSecond, 4u);
  EXPECT_EQ(stream.header.lengthMs, 1100u);
  EXPECT_EQ(stream.header.width, 16u) << "sides are whole blocks";
  EXPECT_EQ(stream.header.height, 16u);
  // At 4 fps each picture lasts 250 ms, and 1100 ms needs five of them (0 to 1250 ms).
  ASSERT_EQ(stream.pictures.size(), 5u) << "pictures cover the length, the last one partly";
  for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(stream.pictures[frame], FramePicture(16, 16, frame)) << frame;
  EXPECT_TRUE(stream.complete);
}

TEST(WebserverTest, EventStreamFaults) {
  RunningServer server;
  // 10 fps for 1000 ms gives the 10 pictures the clean cases expect.
  const std::string small = kEventStream + "&fps=10&duration=1000&width=8&height=8";
  const struct {
    std::string query;
    bool headerRead;
    size_t pictures;
    bool complete;
    std::string statusLine;
  } cases[] = {
      {"", true, 10, true, "HTTP/1.0 200 OK"},
      {"&fault=refuse", false, 0, false, ""},
      {"&fault=garbage", false, 0, false, "HTTP/1.0 200 OK"},
      {"&fault=close", true, 3, false, "HTTP/1.0 200 OK"},
      {"&fault=close&after=0", true, 0, false, "HTTP/1.0 200 OK"},
      {"&fault=bad_picture&after=2", true, 10, true, "HTTP/1.0 200 OK"},
      {"&status=404", true, 10, true, "HTTP/1.0 404 Not Found"},
  };
  for (const auto &c : cases) {
    const std::string reply = Fetch(server.port(), Get(small + c.query));
    const EventStream stream = SplitEventStream(reply);
    EXPECT_EQ(reply.substr(0, c.statusLine.size()), c.statusLine) << c.query;
    EXPECT_EQ(stream.headerRead, c.headerRead) << c.query;
    EXPECT_EQ(stream.pictures.size(), c.pictures) << c.query;
    EXPECT_EQ(stream.complete, c.complete) << c.query;
  }
  // A second request shows that only the picture at index 2 is replaced; the ones after it stay
  // intact.
  const EventStream bad = SplitEventStream(Fetch(server.port(), Get(small + "&fault=bad_picture&after=2")));
  ASSERT_EQ(bad.pictures.size(), 10u);
  EXPECT_EQ(bad.pictures[2], "not a picture");
  EXPECT_EQ(bad.pictures[3], FramePicture(8, 8, 3));
}

TEST(WebserverTest, EventStreamQuadrantsAndRecordedRequest) {
  RunningServer server;
  const std::string target = kEventStream + "&duration=100&width=32&height=16&picture=quadrants&tag=event";
  const EventStream stream = SplitEventStream(Fetch(server.port(), Get(target)));
  ASSERT_EQ(stream.pictures.size(), 1u);
  EXPECT_EQ(stream.pictures[0],
            EncodeSolidBlockJpeg(32, 16, [](int column, int row) { return QuadrantColour(column >= 2, row >= 1); }));
  EXPECT_EQ(server.Recorded("event"), Get(target));
}

TEST(WebserverTest, KeepsAnsweringAfterManyConnections) {
  RunningServer server;
  // 300 sequential connections is more than the 256 workers the server keeps at once, so all of
  // them pass only if finished workers are joined and removed.
  for (int request = 0; request < 300; ++request) {
    ASSERT_EQ(Fetch(server.port(), Get("nothing")).substr(0, 12), "HTTP/1.0 404") << request;
  }
}

}  // namespace
