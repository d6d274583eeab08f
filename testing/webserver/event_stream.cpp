/*
 * Writes the event stream answer: after the optional delay, a status line and headers, then a
 * header of magic, version, frames per second, length, width and height as four-byte numbers. One
 * length-prefixed picture per frame follows, and a zero length ends it. The fault parameter cuts
 * this path short at the point it names, and a failed send stops it at once.
 */
#include "event_stream.h"

#include <algorithm>
#include <string>

#include "fixture_names.h"
#include "libvlc2/event_stream_format.h"
#include "replies.h"
#include "solid_jpeg.h"
#include "test_card.h"

namespace {

constexpr int kDefaultFramesPerSecond = 10;
constexpr int kDefaultLengthMs = 5000;
constexpr int kDefaultWidth = 64;
constexpr int kDefaultHeight = 48;
constexpr int kMaxSide = 1920;
constexpr int kMaxLengthMs = 600000;
constexpr int kDefaultFaultPicture = 3;

// A side in whole 8-pixel blocks, inside what the encoder and a test need.
int Side(const HttpRequest &request, const char *name, int fallback) {
  // Rounds down to whole blocks before clamping: width=100 gives 96, and width=5 gives 0, which is
  // raised to 8.
  const int side = request.Number(name, fallback) / 8 * 8;
  return std::clamp(side, 8, kMaxSide);
}

std::string Number32(uint32_t value) {
  std::string bytes(4, '\0');
  event_stream::AppendLittleEndian32(bytes.data(), value);
  return bytes;
}

}  // namespace

void ServeEventStream(ClientLink &link, const HttpRequest &request, bool testCards) {
  const std::string fault = request.Text("fault");
  if (fault == "refuse") return;
  if (!link.Wait(request.Number("delay", 0))) return;

  const int framesPerSecond = std::clamp(request.Number("fps", kDefaultFramesPerSecond), 1,
                                         static_cast<int>(event_stream::kMaxFramesPerSecond));
  const int lengthMs = std::clamp(request.Number("duration", kDefaultLengthMs), 0, kMaxLengthMs);
  const int width = testCards ? kTestCardWidth : Side(request, "width", kDefaultWidth);
  const int height = testCards ? kTestCardHeight : Side(request, "height", kDefaultHeight);
  // Rounds the picture count up: 5000 ms at 10 fps gives 50, and 150 ms at 10 fps gives (1500 +
  // 999) / 1000 = 2.
  const int pictures = (lengthMs * framesPerSecond + 999) / 1000;
  const int faultPicture = request.Number("after", kDefaultFaultPicture);
  const bool quadrants = request.Text("picture") == "quadrants";

  std::string head =
      StatusLine(request) + "\r\nContent-Type: application/octet-stream\r\nCache-Control: no-cache\r\n\r\n";
  if (fault == "garbage") {
    link.Send(head + "this is not an event stream at all");
    return;
  }
  head.append(event_stream::kMagic, 4);
  for (const uint32_t value :
       {event_stream::kVersion, uint32_t(framesPerSecond), uint32_t(lengthMs), uint32_t(width), uint32_t(height)})
    head += Number32(value);
  if (!link.Send(head)) return;

  for (int picture = 0; picture < pictures; ++picture) {
    // With fault=close the pictures before faultPicture go out whole, and the connection then
    // closes without the final zero length.
    if (fault == "close" && picture == faultPicture) return;
    std::string body;
    if (fault == "bad_picture" && picture == faultPicture)
      body = "not a picture";
    else if (testCards)
      body = EncodeTestCard(request.Number("eventId", 0), picture);
    else if (quadrants)
      body = EncodeSolidBlockJpeg(
          width, height, [&](int column, int row) { return QuadrantColour(column >= width / 16, row >= height / 16); });
    else
      body = EncodeSolidBlockJpeg(width, height, [&](int, int) { return FrameColour(picture); });
    if (!link.Send(Number32(static_cast<uint32_t>(body.size())) + body)) return;
  }
  // The zero length marks the end of the stream for the reader.
  link.Send(Number32(0));
}
