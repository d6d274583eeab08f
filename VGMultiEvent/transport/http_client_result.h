#pragma once

// What the HTTP client's operations return.
enum HttpClientResult : int {
  kHttpOk = 0,
  kHttpBadCall = 1,       // out of order, a request text that cannot be sent, a malformed header
  kHttpConnection = 3,    // connect, send or receive failure; a broken status line
  kHttpUnauthorized = 4,  // status 401
  kHttpBadStatus = 5,     // not HTTP/1.0 or 1.1, or neither 2xx nor 401
  kHttpNoHeader = 6,      // the asked header was not in the reply
};
