// The event stream route ("surveillance/cgi/event.cgi?action=eventStream"):
// a header and length-prefixed JPEG pictures (libvlc2/event_stream_format.h)
// whose colour is FrameColour of the picture's number (with testCards, test
// cards of kTestCardWidth x kTestCardHeight). Query parameters:
//   fps=N (default 10)  duration=MS (default 5000)  width=W height=H (64 x 48)
//   picture=quadrants   every picture is the four-quadrant one
//   status=N, delay=MS  as on every route
//   fault=refuse        the connection closes without an answer
//   fault=garbage       the body is not an event stream
//   fault=close         the connection closes before picture N (after=N, default 3)
//   fault=bad_picture   picture N is not a JPEG (after=N, default 3)
#pragma once

#include "client_link.h"
#include "http_request.h"

void ServeEventStream(ClientLink &link, const HttpRequest &request, bool testCards);
