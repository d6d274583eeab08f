#pragma once
// The appliance's address as the page gives it, before it goes into a url.

#include <string_view>

// True for a non-empty host of letters, digits, '.', '-', ':', '[' and ']'
// (a name, an IPv4 or a bracketed IPv6 address): nothing that could move
// the rest of the url into another part of it.
bool IsPlainUrlHost(std::wstring_view host);
