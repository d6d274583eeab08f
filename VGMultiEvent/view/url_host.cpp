/*
 * Checks a host one character at a time and rejects it when it is empty or at the first character
 * outside ASCII letters, digits, '.', '-', ':', '[' and ']'.
 */
#include "url_host.h"

bool IsPlainUrlHost(std::wstring_view host) {
    if (host.empty())
        return false;
    for (wchar_t c : host) {
        const bool plain = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
                           c == L'.' || c == L'-' || c == L':' || c == L'[' || c == L']';
        if (!plain)
            return false;
    }
    return true;
}
