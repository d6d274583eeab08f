#pragma once
// Values from the web page that go into the urls the players request.

#include <optional>
#include <string>
#include <string_view>

// The value percent-encoded for a url's query: every byte of its UTF-8 form
// other than A-Z a-z 0-9 - . _ ~ becomes %XX. Nothing when the value holds
// CR, LF or NUL, which no request may carry.
std::optional<std::wstring> EncodeQueryValue(std::wstring_view value);

// True for a non-empty host of letters, digits, '.', '-', ':', '[' and ']'
// (a name, an IPv4 or a bracketed IPv6 address): nothing that could move
// the rest of the url into another part of it.
bool IsPlainUrlHost(std::wstring_view host);
