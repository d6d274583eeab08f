// Fuzz target of the multipart reader: the input is a whole HTTP reply
// (after one byte that picks how the bytes are cut into receives); the
// reader must answer each read with a result code, never crash, hang or
// grow without bound, and never hand out more than the caller's buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "memory_server.h"
#include "mjpeg_stream.h"

namespace {

constexpr uint32_t kDestinationSize = 655360;
constexpr int kReadsPerInput = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  static std::vector<char> destination(kDestinationSize);
  MemoryServer server;
  server.chunkSize = 1 + data[0] % 32 * 97;
  server.failAtEnd = data[0] & 0x80;
  server.reply.assign(reinterpret_cast<const char *>(data + 1), size - 1);
  MjpegStream *stream = MjpegStream::Create("h", 80, "surveillance/cgi/player_src.cgi", "", "", "c", server.Factory());
  for (int read = 0; read < kReadsPerInput; ++read) {
    char type[MjpegStream::kPartTypeOutSize];
    uint32_t length = 0;
    const int result = stream->ReadFrame(type, &length);
    // A copy after a failed read too: it must stay inside the reader's
    // buffers whatever came before.
    const int copied = stream->CopyFrame(kDestinationSize, destination.data());
    if (result == kMjpegOk && copied == kMjpegOk && length > kDestinationSize) std::abort();
  }
  MjpegStream::Destroy(stream);
  return 0;
}
