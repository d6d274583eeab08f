// How far the multipart reader is from the physical floor: reading every
// picture of a large in-memory reply (with and without Content-Length)
// against one memmem pass over the same bytes looking for the delimiters.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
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
BENCHMARK(ScanForDelimiters)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
