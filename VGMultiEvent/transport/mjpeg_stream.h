// Turns one "multipart/x-mixed-replace" HTTP reply into a sequence of JPEG
// pictures: ReadFrame reads a part's headers (and, without a Content-Length,
// its body), CopyFrame hands the body to the caller. A failed read closes the
// stream and the next ReadFrame opens it again with the same request.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "mjpeg_stream_result.h"
#include "stream_connection.h"
#include "text_tokens.h"

class MjpegStream {
 public:
  // A part without Content-Length must end, delimiter included, within this.
  static constexpr uint32_t kFrameBufferSize = 0x40000;
  static constexpr int kLineSize = 1024;
  static constexpr int kFieldSize = 512;
  // The caller's buffer for the part's content type.
  static constexpr int kPartTypeOutSize = 128;
  // Header lines read while looking for something before giving up.
  static constexpr int kMaxLines = 30;
  // A picture (its headers and body, and the connection when one is made
  // for it) must arrive within this, however steadily the peer sends.
  static constexpr int kDefaultFrameDeadlineMs = 10000;

  // A stream for one request; nothing is connected yet. A null host or a
  // negative port gives a stream without context, which answers 3.
  static MjpegStream *Create(const char *host, int port, const char *url, const char *user, const char *password,
                             const char *cookie, ConnectionFactory connections = SocketConnections());
  static void Destroy(MjpegStream *stream);

  MjpegStream(const MjpegStream &) = delete;
  MjpegStream &operator=(const MjpegStream &) = delete;

  int Open();
  // partTypeOut holds kPartTypeOutSize bytes.
  int ReadFrame(char *partTypeOut, uint32_t *lengthOut);
  // Hands out the part that ReadFrame read, once: a second call for the same
  // part answers 1 (out of order) and reads nothing.
  int CopyFrame(uint32_t size, char *destination);
  void SetFrameDeadline(int milliseconds);

  // Called by a thread that wants the reading thread to stop: ends a
  // blocked receive at once and makes every later connect fail with 4.
  void Interrupt();

 private:
  struct Context;

  MjpegStream();
  ~MjpegStream();

  int Connect();
  void StartDeadline();
  int CheckStatus();
  int ParseBoundary();
  int ReadLine();
  void LowerCase();
  int SkipToBlankLine();
  int SkipToBoundary();
  int ReadPartType();
  int ReadPartLength();
  int ScanBody();
  // Reads one part header line, lower-cased, and its first token (none for
  // a blank line): the line's length, or -1 on a read failure.
  int ReadHeaderLine(std::optional<TextToken> &name);
  int FindPartTypeAfterLength();
  int TakePartType(std::string_view afterName);
  int TakeLength(std::string_view afterName);
  std::string_view Line() const;

  std::unique_ptr<Context> m_pContext;
};
