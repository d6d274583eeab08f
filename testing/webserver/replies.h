// The appliance's answers, byte for byte, with the fault scenarios a request
// can ask for through extra query parameters:
//   status=N          status line "HTTP/1.0 N ..." (version=TEXT replaces "HTTP/1.0")
//   delay=MS          wait before answering
// and on the stream route also:
//   parts=N           pictures before the closing delimiter (default 10)
//   pace=MS           wait between pictures (default from playrate: 33 ms / rate,
//                     33 ms x |rate| for slow rates)
//   picture=quadrants every picture is the four-quadrant one
//   length=none|over|negative|text|long   the parts' Content-Length
//   eol=lf            every line ends with LF alone
//   boundary=dashes|inner|none            how the reply names its boundary
//   type=single|capital|none              the reply's Content-Type
//   part_type=none    parts without Content-Type
//   body=text         a body that is not a JPEG
//   endless=1         the first part's body never reaches a delimiter
//   header_flood=1    100 header lines before the reply's Content-Type
//   close_after=N | stall_after=N   after N pictures
//   reset_after=N     after N pictures, half of the next one and a reset
#pragma once

#include <string>
#include <vector>

#include "client_link.h"
#include "http_request.h"

struct Pictures {
  std::vector<std::string> frames;  // frame n is frames[n % size]
  std::string quadrants;
};

// "HTTP/1.0 200 OK", or what status=N and version=TEXT ask for.
std::string StatusLine(const HttpRequest &request);
void ServeStream(ClientLink &link, const HttpRequest &request, const Pictures &pictures);
void ServeRate(ClientLink &link, const HttpRequest &request);
void ServeNotFound(ClientLink &link);
