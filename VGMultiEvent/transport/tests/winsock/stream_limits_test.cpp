// The limits that keep a fetch thread from hanging on a bad peer: a connect
// that is never accepted ends at its time limit or at once when interrupted,
// a peer that drips bytes is cut off at the picture's deadline, and a picture
// is handed out once.
#include <gtest/gtest.h>
#include <winsock2.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "mjpeg_stream.h"
#include "test_server.h"

namespace {

using Clock = std::chrono::steady_clock;
// CopyFrame copies each picture into a buffer of this many bytes in these tests.
constexpr uint32_t kDestinationSize = 655360;
// Each test appends its own query arguments with '&', so this path already opens the query with
// '?'.
const std::string kStreamPath = "surveillance/cgi/player_src.cgi?eventid=7&timestamp=0&playrate=1&pace=0";

long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A listening port whose queue of waiting connections is full: the system
// drops further connection requests, so a connect to it neither succeeds
// nor fails until the client gives up.
class NeverAcceptingPort {
 public:
  // Binds the listener to loopback with port 0 so the system picks a free port, which getsockname
  // reads back. It then connects non-blocking fillers until one is not taken within 300 ms. If all
  // 16 fillers are taken, m_full stays false, and the tests that need a full queue stop at their
  // ASSERT.
  NeverAcceptingPort() {
    WSADATA data;
    // The class makes raw Winsock calls of its own; this start is matched by the WSACleanup in the
    // destructor.
    WSAStartup(MAKEWORD(2, 2), &data);
    m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    int size = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size);
    m_port = ntohs(address.sin_port);
    // A backlog of 1 keeps the queue short, so a few fillers are enough to fill it.
    listen(m_listener, 1);
    for (int filler = 0; filler < 16; ++filler) {
      SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
      m_fillers.push_back(client);
      u_long nonBlocking = 1;
      // Non-blocking, so connect returns at once and select decides whether the connection was
      // taken.
      ioctlsocket(client, FIONBIO, &nonBlocking);
      connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address);
      fd_set writable;
      FD_ZERO(&writable);
      FD_SET(client, &writable);
      timeval wait{0, 300000};
      // Winsock ignores select's first argument. A result of 0 means the socket did not become
      // writable in 300000 µs (300 ms), so the system left this request unanswered.
      if (select(0, nullptr, &writable, nullptr, &wait) == 0) {
        m_full = true;  // this one was not taken: the queue is full
        break;
      }
    }
  }
  ~NeverAcceptingPort() {
    for (SOCKET filler : m_fillers) closesocket(filler);
    closesocket(m_listener);
    WSACleanup();
  }

  int port() const { return m_port; }
  bool full() const { return m_full; }

 private:
  SOCKET m_listener;
  std::vector<SOCKET> m_fillers;
  int m_port = 0;
  bool m_full = false;
};

struct Stream {
  MjpegStream *stream;
  explicit Stream(const std::string &url, int port = test_server::Port())
      : stream(MjpegStream::Create("127.0.0.1", port, url.c_str(), "", "", "", SocketConnections(1000))) {}
  // Destroy runs at scope end even when an ASSERT leaves the test early.
  ~Stream() { MjpegStream::Destroy(stream); }
};

// Four Open calls block on the full port. After 400 ms none may have returned. Each stream is then
// interrupted, and every Open must end with kMjpegConnection less than 1000 ms after the
// interrupts began.
TEST(StreamLimitsTest, InterruptEndsConnectsThatAreNeverAccepted) {
  NeverAcceptingPort port;
  ASSERT_TRUE(port.full());
  constexpr int kThreads = 4;
  std::vector<std::unique_ptr<Stream>> streams;
  for (int i = 0; i < kThreads; ++i) streams.push_back(std::make_unique<Stream>(kStreamPath, port.port()));
  // Preset to -1, so a slot that a thread never wrote stands out. Each thread writes only its own
  // index, and the joins make those writes visible before they are checked.
  std::vector<int> results(kThreads, -1);
  std::vector<long long> ended(kThreads, -1);
  std::atomic<int> finished{0};
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      results[i] = streams[i]->stream->Open();
      ended[i] = MillisecondsSince(start);
      ++finished;
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(0, finished.load()) << "the connects wait";
  // Taken after the sleep and before the first Interrupt, so the 1000 ms bound below counts from
  // the interrupts, not from the start.
  const long long interrupted = MillisecondsSince(start);
  for (auto &stream : streams) stream->stream->Interrupt();
  for (auto &thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(kMjpegConnection, results[i]) << i;
    EXPECT_LT(ended[i] - interrupted, 1000) << i;
  }
}

// Without an interrupt, Open must fail with kMjpegConnection no sooner than 200 ms before
// kConnectTimeoutMs and less than 1500 ms after it.
TEST(StreamLimitsTest, ConnectThatIsNeverAcceptedEndsAtItsTimeLimit) {
  NeverAcceptingPort port;
  ASSERT_TRUE(port.full());
  Stream stream(kStreamPath, port.port());
  const auto start = Clock::now();
  EXPECT_EQ(kMjpegConnection, stream.stream->Open());
  EXPECT_GE(MillisecondsSince(start), kConnectTimeoutMs - 200);
  EXPECT_LT(MillisecondsSince(start), kConnectTimeoutMs + 1500);
}

// With a 1000 ms picture deadline, fetching one picture must fail with kMjpegConnection after at
// least 900 ms and before 2000 ms. It runs once as is and once with "&length=none" added.
TEST(StreamLimitsTest, PeerThatDripsBytesIsCutOffAtThePicturesDeadline) {
  for (const char *shape : {"", "&length=none"}) {
    Stream stream(kStreamPath + "&parts=2&drip=50" + shape);
    stream.stream->SetFrameDeadline(1000);
    std::vector<char> destination(kDestinationSize);
    char type[MjpegStream::kPartTypeOutSize];
    uint32_t length = 0;
    const auto start = Clock::now();
    int result = stream.stream->ReadFrame(type, &length);
    // The cut-off may come during ReadFrame or during CopyFrame, so CopyFrame runs only when
    // ReadFrame succeeded, and whichever result failed is the one checked.
    if (result == kMjpegOk) result = stream.stream->CopyFrame(kDestinationSize, destination.data());
    EXPECT_EQ(kMjpegConnection, result) << shape;
    EXPECT_GE(MillisecondsSince(start), 900) << shape;
    EXPECT_LT(MillisecondsSince(start), 2000) << shape;
  }
}

// After ReadFrame and CopyFrame hand out frame 20, a second CopyFrame without a new ReadFrame must
// answer kMjpegBadReply and leave the destination as it was. The next pair then yields frame 21.
TEST(StreamLimitsTest, PictureIsHandedOutOnce) {
  for (const char *shape : {"", "&length=none"}) {
    Stream stream(kStreamPath + "&framestart=20&parts=3" + shape);
    std::vector<char> destination(kDestinationSize);
    char type[MjpegStream::kPartTypeOutSize];
    uint32_t length = 0;
    ASSERT_EQ(kMjpegOk, stream.stream->ReadFrame(type, &length)) << shape;
    ASSERT_EQ(kMjpegOk, stream.stream->CopyFrame(kDestinationSize, destination.data())) << shape;
    EXPECT_EQ(test_server::Frame(20), std::string(destination.data(), length)) << shape;
    EXPECT_EQ(kMjpegBadReply, stream.stream->CopyFrame(kDestinationSize, destination.data())) << shape;
    EXPECT_EQ(test_server::Frame(20), std::string(destination.data(), length)) << "nothing was read: " << shape;
    ASSERT_EQ(kMjpegOk, stream.stream->ReadFrame(type, &length)) << shape;
    ASSERT_EQ(kMjpegOk, stream.stream->CopyFrame(kDestinationSize, destination.data())) << shape;
    EXPECT_EQ(test_server::Frame(21), std::string(destination.data(), length)) << shape;
  }
}

}  // namespace
