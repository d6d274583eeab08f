// The limits the library keeps to with any server: how long one step and the
// whole exchange may take, and how much one reply may hold. The tests build
// a copy of the library with VELTSMTP_QUICK_LIMITS, whose time limits are a
// few seconds, so that a stalling server is given up within test time.
#pragma once

#include <cstddef>

namespace veltsmtp {

#ifdef VELTSMTP_QUICK_LIMITS
inline constexpr int kConnectSeconds = 2;
inline constexpr int kIoSeconds = 2;
inline constexpr int kExchangeSeconds = 4;
#else
inline constexpr int kConnectSeconds = 10;
// One read or write; a server that sends a byte now and then still meets
// the exchange's limit.
inline constexpr int kIoSeconds = 30;
// Everything from the connection to the reply to QUIT.
inline constexpr int kExchangeSeconds = 120;
#endif

// A reply longer than this (its lines and line ends, all of them) or of more
// lines is no SMTP reply.
inline constexpr size_t kReplyBytes = 64 * 1024;
inline constexpr size_t kReplyLines = 1000;

}  // namespace veltsmtp
