#pragma once
// Log lines must never carry the user's login cookie, which the stream
// addresses carry as their "cookie" query parameter.

#include <string>
#include <string_view>

// The address with the value of every "cookie" query parameter left out
// ("...&cookie=&..."); other parameters and the rest stay as they were.
std::string WithoutCookieValue(std::string_view address);
