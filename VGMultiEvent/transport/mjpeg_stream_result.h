#pragma once

// What the motion-JPEG stream reader's operations return.
enum MjpegStreamResult : int {
  kMjpegOk = 0,
  kMjpegBadReply = 1,       // no client, client misuse, a malformed header, no Content-Type
  kMjpegNoDestination = 2,  // no destination buffer or a size of 0
  kMjpegNoContext = 3,      // the stream was created without a context
  kMjpegConnection = 4,     // connect, send or receive failure, a short body
  kMjpegBadStatus = 5,      // not HTTP/1.0 or 1.1, or neither 2xx nor 401
  kMjpegUnauthorized = 6,   // status 401
  kMjpegTooSmall = 7,       // the destination is smaller than the part's body
  kMjpegNotMultipart = 8,   // not "multipart/x-mixed-replace" with a boundary
  kMjpegNoPartType = 9,     // no content-type among the part's first lines
  kMjpegNoPartLength = 10,  // no usable content-length, or a malformed part header
  kMjpegNoBoundary = 11,    // the next delimiter was not found within the limits
};
