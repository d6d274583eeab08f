// The appliance's answers, byte for byte, with the fault scenarios a request
// can ask for through extra query parameters:
//   status=N          status line "HTTP/1.0 N ..." (version=TEXT replaces "HTTP/1.0")
//   delay=MS          wait before answering
// (every parameter may also come as a "name=value" pair of the request's
// Cookie header, for clients whose urls are fixed; the query wins),
// on the rate route ("surveillance/cgi/event.cgi?action=player_set_rate"):
//   reply=failed      the body's first line is "failed" instead of "success"
//   reply=close       the connection closes without an answer
//   stall_ms=MS       no answer for MS, then the connection closes
//   deaf=1            a stall (here or on the stream route) that does not
//                     notice the client's close either: the appliance's
//                     server is stopped whole
//   drip=MS           the answer's bytes go one at a time, MS apart
//   keep_alive=1      the answer carries the Content-Length of its body and
//                     "Connection: keep-alive", its body has no line end, and
//                     the connection stays open after it until the client
//                     closes it (version=HTTP/1.1 for such a server's status)
//   content_length=TEXT   this Content-Length, whatever the body's length
// and on the stream route also:
//   parts=N           pictures before the closing delimiter (default 10)
//   pace=MS           wait between pictures (default from playrate: 33 ms / rate,
//                     33 ms x |rate| for slow rates)
//   picture=quadrants every picture is the four-quadrant one
//   picture=runs      three frames, three four-quadrant pictures, and so on
//   picture=rows      frame n is rows picture n, whose every row differs from
//                     the same row of the pictures before and after it
//   length=none|over|negative|text|long   the parts' Content-Length
//   eol=lf            every line ends with LF alone
//   boundary=dashes|inner|none            how the reply names its boundary
//   type=single|capital|none              the reply's Content-Type
//   part_type=none    parts without Content-Type
//   body=text         a body that is not a JPEG
//   text_part=N       only picture N is such a body
//   endless=1         the first part's body never reaches a delimiter
//   header_flood=1    100 header lines before the reply's Content-Type
//   close_after=N | stall_after=N   after N pictures (a stall lasts stall_ms,
//                     default until the client or the server ends it)
//   stall_at_frame=F  stalls (as stall_after) before the picture of frame F,
//                     counted from the event's start: a request that starts
//                     at F or later gets no answer at all
//   reset_after=N     after N pictures, half of the next one and a reset
//   drip=MS           each picture's bytes go one at a time, MS apart
//   chunked=1         the reply claims "Transfer-Encoding: chunked"
#pragma once

#include <string>
#include <vector>

#include "client_link.h"
#include "http_request.h"

struct Pictures {
  std::vector<std::string> frames;  // frame n is frames[n % size]
  std::string quadrants;
  std::vector<std::string> rows;  // rows picture n is rows[n % size]
  bool testCards = false;         // frame n is a test card of the event instead
};

// "HTTP/1.0 200 OK", or what status=N and version=TEXT ask for.
std::string StatusLine(const HttpRequest &request);
void ServeStream(ClientLink &link, const HttpRequest &request, const Pictures &pictures);
void ServeRate(ClientLink &link, const HttpRequest &request);
void ServeNotFound(ClientLink &link);
