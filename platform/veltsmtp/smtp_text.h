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
// One plain address: a dot-atom, "@" and a dot-atom or an IPv4 address or
// "IPv6:" and an IPv6 address in brackets (RFC 5321's Mailbox without
// quoted text). Only
// that may stand between the brackets of MAIL FROM and RCPT TO and in a
// header, where a reader must find the one address it names.
bool IsOneAddress(const char *address);
// A display name that stays one header value: no CR or LF (NULL is none).
bool DisplayNameIsSafe(const char *name);
// A display name as an RFC 2047 word ("=?UTF-8?B?...?=").
std::string EncodedWord(std::string_view text);
// The message as DATA sends it, without the final ".": CRLF line ends,
// lines starting with "." doubled.
std::string Message(const VELTSMTP &mail, std::time_t now);

}  // namespace veltsmtp
