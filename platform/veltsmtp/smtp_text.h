// The texts of one SMTP mail: checks of addresses and header values, the
// message (headers and dot-stuffed body) and Base64.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "veltsmtp/veltsmtp.h"

namespace veltsmtp {

// Binary-safe Base64 in one line (AUTH PLAIN holds NUL bytes).
std::string Base64(std::string_view bytes);
// A non-empty address without CR, LF, blank, tab, '<' or '>': what may stand
// between the brackets of MAIL FROM and RCPT TO and in a header.
bool AddressIsSafe(const char *address);
// A display name as an RFC 2047 word ("=?UTF-8?B?...?=").
std::string EncodedWord(std::string_view text);
// The message as DATA sends it, without the final ".": CRLF line ends,
// lines starting with "." doubled.
std::string Message(const VELTSMTP &mail, std::time_t now);

}  // namespace veltsmtp
