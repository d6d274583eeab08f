/*
 * Copies an address up to its query and rewrites the query one parameter at a time, cutting any
 * parameter whose name matches "cookie=" in any case back to just that name. It stops at a '#' and
 * copies the fragment unchanged.
 */
#include "libvlc2/cookie_redaction.h"

namespace {

constexpr std::string_view kName = "cookie=";

// The parameter's name is compared without regard to case, as a server
// may read it.
bool IsCookieParameter(std::string_view parameter) {
    // A bare "cookie" with no '=' does not match and is kept whole.
    if (parameter.size() < kName.size())
        return false;
    for (size_t i = 0; i < kName.size(); ++i) {
        char c = parameter[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != kName[i])
            return false;
    }
    return true;
}

}  // namespace

// For example, "a?x=1&Cookie=abc#f" becomes "a?x=1&Cookie=#f", keeping the parameter name in its
// own case. An address without '?' is returned unchanged.
std::string WithoutCookieValue(std::string_view address) {
    std::string out;
    const size_t queryStart = address.find('?');
    if (queryStart == std::string_view::npos)
        return std::string(address);
    out.append(address.substr(0, queryStart + 1));
    size_t at = queryStart + 1;
    // Using <= lets an empty last parameter after a trailing '&' be copied too.
    while (at <= address.size()) {
        size_t end = address.find_first_of("&#", at);
        if (end == std::string_view::npos)
            end = address.size();
        const std::string_view parameter = address.substr(at, end - at);
        out.append(IsCookieParameter(parameter) ? parameter.substr(0, kName.size()) : parameter);
        if (end == address.size())
            break;
        if (address[end] == '#') {
            out.append(address.substr(end));
            break;
        }
        out += '&';
        at = end + 1;
    }
    return out;
}
