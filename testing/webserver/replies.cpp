/*
 * Builds the appliance's answers from the request's parameters. StatusLine gives the line every
 * route starts with, and StreamShape fixes the line ends, the delimiter and the header forms of
 * one multipart stream. ServeStream and ServeRate send through the ClientLink, turning each fault
 * parameter into a point where the answer is cut, stalled, dripped, reset or bent. Any send or
 * wait that fails ends the answer at once.
 */
#include "replies.h"

#include <cstdlib>

#include "test_card.h"

namespace {

constexpr const char *kBoundary = "vgframe";
constexpr int kDefaultParts = 10;
constexpr int kTickMs = 33;
constexpr int kResetGraceMs = 200;
constexpr int kRunLength = 3;  // pictures of one kind in a row with picture=runs

int PaceMs(const HttpRequest &request) {
  const int pace = request.Number("pace", -1);
  if (pace >= 0) return pace;
  const int rate = request.Number("playrate", 1);
  // With no pace given, rate 2 gives 33 / 2 = 16 ms, rate 0 or -1 gives 33 ms, and rate -4 gives
  // 132 ms.
  if (rate >= 1) return kTickMs / rate;
  return kTickMs * (rate == 0 ? 1 : std::abs(rate));
}

struct StreamShape {
  std::string eol = "\r\n";
  std::string delimiter = std::string("--") + kBoundary;

  explicit StreamShape(const HttpRequest &request) {
    if (request.Text("eol") == "lf") eol = "\n";
    // Only boundary=inner changes the delimiter lines; dashes and none change only the
    // Content-Type, so their bodies still use "--vgframe".
    if (request.Text("boundary") == "inner") delimiter = "--vg-frame";
  }

  std::string ContentType(const HttpRequest &request) const {
    const std::string boundary = request.Text("boundary");
    const std::string type = request.Text("type");
    if (type == "single") return "image/jpeg";
    if (type == "capital") return std::string("Multipart/X-Mixed-Replace; boundary=") + kBoundary;
    if (boundary == "none") return "multipart/x-mixed-replace";
    if (boundary == "dashes") return std::string("multipart/x-mixed-replace; boundary=--") + kBoundary;
    if (boundary == "inner") return "multipart/x-mixed-replace; boundary=vg-frame";
    return std::string("multipart/x-mixed-replace; boundary=") + kBoundary;
  }

  std::string Head(const HttpRequest &request) const {
    std::string head = StatusLine(request) + eol;
    if (request.Number("header_flood", 0) != 0) {
      for (int line = 0; line < 100; ++line) head += "X-Filler: " + std::to_string(line) + eol;
    }
    if (request.Text("type") != "none") head += "Content-Type: " + ContentType(request) + eol;
    if (request.Number("chunked", 0) != 0) head += "Transfer-Encoding: chunked" + eol;
    return head + "Cache-Control: no-cache" + eol + eol;
  }

  std::string PartHead(const HttpRequest &request, size_t bodySize) const {
    std::string head;
    if (request.Text("part_type") != "none") head += "Content-Type: image/jpeg" + eol;
    const std::string length = request.Text("length");
    std::string declared = std::to_string(bodySize);
    // Lengths that differ from the true one: over claims 700000 whatever the body, and long claims
    // 100000 more than the body.
    if (length == "over") declared = "700000";
    if (length == "negative") declared = "-1";
    if (length == "text") declared = "abc";
    if (length == "long") declared = std::to_string(bodySize + 100000);
    if (length != "none") head += "Content-Length: " + declared + eol;
    return head + eol;
  }
};

// Whether part N of a stream is the four-quadrant picture.
bool ShowsQuadrants(const std::string &picture, int part) {
  // With runs, parts 0-2 are frames, 3-5 quadrants and 6-8 frames again; part 4 gives 4 / 3 = 1,
  // which is odd.
  return picture == "quadrants" || (picture == "runs" && part / kRunLength % 2 == 1);
}

// Leaves the connection open and silent, as stall_ms and deaf ask.
void StallAsAsked(ClientLink &link, const HttpRequest &request) {
  link.Stall(request.Number("stall_ms", -1), request.Number("deaf", 0) != 0);
}

// Sends the bytes one at a time, milliseconds apart: false once the peer
// is gone or the server stops.
bool Drip(ClientLink &link, const std::string &bytes, int milliseconds) {
  for (const char byte : bytes) {
    if (!link.Send(std::string(1, byte)) || !link.Wait(milliseconds)) return false;
  }
  return true;
}

}  // namespace

std::string StatusLine(const HttpRequest &request) {
  const int status = request.Number("status", 200);
  // Statuses other than 200, 401 and 404 get the reason "Status".
  const char *reason = status == 200 ? "OK" : status == 401 ? "Unauthorized" : status == 404 ? "Not Found" : "Status";
  return request.Text("version", "HTTP/1.0") + " " + std::to_string(status) + " " + reason;
}

void ServeStream(ClientLink &link, const HttpRequest &request, const Pictures &pictures) {
  if (!link.Wait(request.Number("delay", 0))) return;
  const int first = request.Number("framestart", 0);
  const int stallAtFrame = request.Number("stall_at_frame", -1);
  // A request starting at or past the stall frame stalls before sending even the head.
  if (stallAtFrame >= 0 && first >= stallAtFrame) return StallAsAsked(link, request);
  const StreamShape shape(request);
  const int parts = request.Number("parts", kDefaultParts);
  const std::string closing = shape.delimiter + "--" + shape.eol;
  if (!link.Send(shape.Head(request) + (parts > 0 ? shape.delimiter + shape.eol : closing))) return;
  if (request.Number("endless", 0) != 0) {
    // The part head and 300000 bytes with no delimiter after them are all this answer sends.
    link.Send("Content-Type: image/jpeg" + shape.eol + shape.eol + std::string(300000, 'x'));
    return;
  }
  const int pace = PaceMs(request);
  for (int part = 0; part < parts; ++part) {
    // These are checked before the pace wait, so N whole pictures go out first; close_after=0
    // leaves only the head and the first delimiter.
    if (part == request.Number("close_after", -1)) return;
    if (part == request.Number("stall_after", -1) || first + part == stallAtFrame) return StallAsAsked(link, request);
    if (part > 0 && !link.Wait(pace)) return;
    // Frames are indexed by first + part, so a request with framestart continues the numbering;
    // quadrants, rows and text then replace the body in that order, and the last match wins.
    std::string body = pictures.testCards ? EncodeTestCard(request.Number("eventid", 0), first + part)
                                          : pictures.frames[(first + part) % pictures.frames.size()];
    if (ShowsQuadrants(request.Text("picture"), part)) body = pictures.quadrants;
    if (request.Text("picture") == "rows") body = pictures.rows[(first + part) % pictures.rows.size()];
    if (request.Text("body") == "text" || part == request.Number("text_part", -1))
      body = "this is not a picture " + std::to_string(first + part);
    if (part == request.Number("reset_after", -1)) {
      // Half a picture, time for the client to take it, then the reset
      // lands while the client waits for the rest.
      link.Send(shape.PartHead(request, body.size()) + body.substr(0, body.size() / 2));
      link.Wait(kResetGraceMs);
      return link.Reset();
    }
    // Each body is followed by a line break and the next delimiter line;
    // the last one is the closing delimiter.
    const std::string next = part + 1 == parts ? closing : shape.delimiter + shape.eol;
    // With the default eol this is the part head, the body, CRLF, then "--vgframe\r\n", or
    // "--vgframe--\r\n" after the last part.
    const std::string whole = shape.PartHead(request, body.size()) + body + shape.eol + next;
    if (const int drip = request.Number("drip", 0); drip > 0) {
      if (!Drip(link, whole, drip)) return;
      continue;
    }
    if (!link.Send(whole)) return;
  }
}

void ServeRate(ClientLink &link, const HttpRequest &request) {
  if (!link.Wait(request.Number("delay", 0))) return;
  const std::string reply = request.Text("reply");
  if (reply == "close") return;
  if (request.Number("stall_ms", -1) >= 0) return StallAsAsked(link, request);
  // Kept open, the answer's body is the word alone: only its length tells
  // the client where it ends.
  const bool keepAlive = request.Number("keep_alive", 0) != 0;
  // Without keep_alive the body is the word plus CRLF, and Content-Length appears only when
  // content_length sets one; with keep_alive the default length is the bare word's, 7 for
  // "success" and 6 for "failed".
  const std::string body = std::string(reply == "failed" ? "failed" : "success") + (keepAlive ? "" : "\r\n");
  const std::string length = request.Text("content_length", keepAlive ? std::to_string(body.size()) : "");
  std::string answer = StatusLine(request) + "\r\nContent-Type: text/plain\r\n";
  if (!length.empty()) answer += "Content-Length: " + length + "\r\n";
  if (keepAlive) answer += "Connection: keep-alive\r\n";
  answer += "\r\n" + body;
  const int drip = request.Number("drip", 0);
  const bool sent = drip > 0 ? Drip(link, answer, drip) : link.Send(answer);
  // Stall with no limit keeps the kept-alive connection open until the client closes it or the
  // server stops; a failed send skips it.
  if (sent && keepAlive) link.Stall();
}

void ServeNotFound(ClientLink &link) {
  link.Send("HTTP/1.0 404 Not Found\r\nContent-Type: text/plain\r\n\r\nnot found\r\n");
}
