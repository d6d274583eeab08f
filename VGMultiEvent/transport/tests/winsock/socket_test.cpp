// The Winsock layer: the process-wide user count under concurrent use, and
// stopping a reader that waits on a silent server without killing a thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

#include "mjpeg_stream.h"
#include "socket.h"
#include "test_server.h"

namespace {

static_assert(!std::is_copy_constructible_v<Socket> && !std::is_copy_assignable_v<Socket>,
              "a copy would close the socket twice");

// Whether Winsock is started in this process right now: a call that needs
// it fails with WSANOTINITIALISED when it is not.
bool WinsockStarted() {
  const SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (probe == INVALID_SOCKET) return WSAGetLastError() != WSANOTINITIALISED;
  closesocket(probe);
  return true;
}

TEST(SocketTest, LastSocketStopsWinsock) {
  ASSERT_FALSE(WinsockStarted());
  {
    auto first = std::make_unique<Socket>();
    auto second = std::make_unique<Socket>();
    first.reset();
    EXPECT_TRUE(WinsockStarted()) << "the second socket still uses it";
  }
  EXPECT_FALSE(WinsockStarted());
}

TEST(SocketTest, ConcurrentSocketsNeverSeeWinsockStopped) {
  std::atomic<int> failures = 0;
  std::vector<std::thread> threads;
  for (int thread = 0; thread < 8; ++thread) {
    threads.emplace_back([&failures] {
      for (int round = 0; round < 1000; ++round) {
        try {
          Socket socket;
        } catch (const std::exception &) {
          ++failures;
        }
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  EXPECT_FALSE(WinsockStarted()) << "every start was matched by one clean-up";
}

// A server that stalls mid-stream: one that still runs closes its side when
// the client shuts the connection down, one stopped whole (deaf) never does.
// Either way the interrupted read ends at once, and no socket is closed
// under it.
TEST(SocketTest, InterruptEndsAReadWaitingOnASilentServer) {
  for (const char *stall : {"", "&deaf=1"}) {
    SCOPED_TRACE(*stall ? "stopped whole" : "stalled");
    const std::string url = std::string("surveillance/cgi/player_src.cgi?pace=0&parts=3&stall_after=1") + stall;
    MjpegStream *stream =
        MjpegStream::Create("127.0.0.1", test_server::Port(), url.c_str(), "", "", "", SocketConnections(30000));
    std::vector<char> picture(655360);
    char type[MjpegStream::kPartTypeOutSize];
    uint32_t length = 0;
    ASSERT_EQ(stream->ReadFrame(type, &length), kMjpegOk);
    ASSERT_EQ(stream->CopyFrame(static_cast<uint32_t>(picture.size()), picture.data()), kMjpegOk);

    auto blocked = std::async(std::launch::async, [&] { return stream->ReadFrame(type, &length); });
    ASSERT_EQ(blocked.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "the reader should be waiting for the silent server";
    stream->Interrupt();
    ASSERT_EQ(blocked.wait_for(std::chrono::seconds(3)), std::future_status::ready)
        << "the interrupted read did not end";
    EXPECT_NE(blocked.get(), kMjpegOk);
    EXPECT_EQ(stream->ReadFrame(type, &length), kMjpegConnection) << "no new connection after an interrupt";
    MjpegStream::Destroy(stream);
  }
}

}  // namespace
