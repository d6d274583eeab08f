// How far the multipart reader is from its floors: reading every picture of
// a large in-memory reply (with and without Content-Length) against the
// same work done plainly (receive into one buffer, memmem for each
// delimiter, copy each part out) and against one memmem pass over the same
// bytes, the absolute floor. The reader's own status lines are silenced:
// the results go to the real standard output.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "memory_server.h"
#include "mjpeg_stream.h"

namespace {

constexpr int kParts = 256;
constexpr size_t kPictureSize = 48000;
constexpr uint32_t kDestinationSize = 655360;
const std::string kDelimiter = "--myboundary";

std::string MakeReply(bool withLength) {
  std::string reply =
      "HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=myboundary\r\n\r\n" + kDelimiter + "\r\n";
  uint32_t seed = 12345;
  std::string picture(kPictureSize, '\0');
  for (int part = 0; part < kParts; ++part) {
    for (char &byte : picture) {
      seed = seed * 1103515245 + 12345;
      byte = static_cast<char>(seed >> 16);
    }
    reply += "Content-Type: image/jpeg\r\n";
    if (withLength) reply += "Content-Length: " + std::to_string(picture.size()) + "\r\n";
    reply += "\r\n" + picture + "\r\n" + kDelimiter + "\r\n";
  }
  return reply;
}

void ReadAllPictures(benchmark::State &state) {
  MemoryServer server;
  server.reply = MakeReply(state.range(0) != 0);
  std::vector<char> destination(kDestinationSize);
  for (auto _ : state) {
    MjpegStream *stream = MjpegStream::Create("h", 80, "u", "", "", "", server.Factory());
    int pictures = 0;
    char type[MjpegStream::kPartTypeOutSize];
    uint32_t length = 0;
    while (stream->ReadFrame(type, &length) == kMjpegOk &&
           stream->CopyFrame(kDestinationSize, destination.data()) == kMjpegOk) {
      ++pictures;
    }
    if (pictures != kParts) state.SkipWithError("not every picture was read");
    benchmark::DoNotOptimize(destination.data());
    MjpegStream::Destroy(stream);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * server.reply.size());
}

// The plain reader: receives into one buffer of the frame size, finds each
// delimiter with memmem and copies the bytes before it out.
void ReceiveFindCopyOut(benchmark::State &state) {
  MemoryServer server;
  server.reply = MakeReply(state.range(0) != 0);
  std::vector<char> buffer(MjpegStream::kFrameBufferSize);
  std::vector<char> destination(kDestinationSize);
  for (auto _ : state) {
    std::unique_ptr<StreamConnection> connection = server.Factory()("h", 80);
    connection->Connect();
    size_t partStart = 0;
    size_t end = 0;
    size_t searched = 0;
    int parts = 0;
    for (;;) {
      if (end == buffer.size()) {
        std::memmove(buffer.data(), buffer.data() + partStart, end - partStart);
        end -= partStart;
        searched -= partStart;
        partStart = 0;
      }
      const int got = connection->Receive(buffer.data() + end, static_cast<int>(buffer.size() - end));
      if (got <= 0) break;
      end += got;
      for (;;) {
        const void *found = memmem(buffer.data() + searched, end - searched, kDelimiter.data(), kDelimiter.size());
        if (found == nullptr) {
          searched = end >= kDelimiter.size() ? end - kDelimiter.size() + 1 : 0;
          searched = std::max(searched, partStart);
          break;
        }
        const size_t at = static_cast<const char *>(found) - buffer.data();
        std::memcpy(destination.data(), buffer.data() + partStart, at - partStart);
        ++parts;
        partStart = searched = at + kDelimiter.size();
      }
    }
    if (parts != kParts + 1) state.SkipWithError("not every delimiter was found");
    benchmark::DoNotOptimize(destination.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * server.reply.size());
}

void ScanForDelimiters(benchmark::State &state) {
  const std::string reply = MakeReply(state.range(0) != 0);
  for (auto _ : state) {
    int delimiters = 0;
    const char *at = reply.data();
    const char *end = reply.data() + reply.size();
    while ((at = static_cast<const char *>(memmem(at, end - at, kDelimiter.data(), kDelimiter.size()))) != nullptr) {
      ++delimiters;
      at += kDelimiter.size();
    }
    benchmark::DoNotOptimize(delimiters);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * reply.size());
}

// Argument: 1 with Content-Length, 0 without.
BENCHMARK(ReadAllPictures)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(ReceiveFindCopyOut)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanForDelimiters)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  // The reader prints a status line when a reply ends: standard output goes
  // to /dev/null, the results to a copy of the real one.
  const int results = dup(STDOUT_FILENO);
  std::ofstream out("/dev/fd/" + std::to_string(results));
  if (results < 0 || !out || std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
  reporter.SetOutputStream(&out);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
