/*
 * Percent-encodes values from the page for a url's query and checks hosts. EncodeQueryValue walks
 * the UTF-16 text and joins each surrogate pair into one code point. It keeps unreserved ASCII as
 * it is and writes every other code point as the %XX bytes of its UTF-8 form.
 */
#include "url_values.h"

namespace {

bool IsUnreserved(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'-' ||
           c == U'.' || c == U'_' || c == U'~';
}

// Writes '%' and two upper-case hex digits, high nibble first, so 0xE9 becomes "%E9".
void AppendByte(std::wstring& out, unsigned byte) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    out += L'%';
    out += kHex[(byte >> 4) & 0xF];
    out += kHex[byte & 0xF];
}

// The size of the code point picks one to four bytes. U+00E9 is below 0x800, so it gives 0xC3 and
// 0xA9, written "%C3%A9".
void AppendUtf8(std::wstring& out, char32_t c) {
    if (c < 0x80) {
        AppendByte(out, c);
    } else if (c < 0x800) {
        AppendByte(out, 0xC0 | (c >> 6));
        AppendByte(out, 0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        AppendByte(out, 0xE0 | (c >> 12));
        AppendByte(out, 0x80 | ((c >> 6) & 0x3F));
        AppendByte(out, 0x80 | (c & 0x3F));
    } else {
        AppendByte(out, 0xF0 | (c >> 18));
        AppendByte(out, 0x80 | ((c >> 12) & 0x3F));
        AppendByte(out, 0x80 | ((c >> 6) & 0x3F));
        AppendByte(out, 0x80 | (c & 0x3F));
    }
}

}  // namespace

std::optional<std::wstring> EncodeQueryValue(std::wstring_view value) {
    std::wstring out;
    for (size_t i = 0; i < value.size(); ++i) {
        char32_t c = static_cast<char32_t>(value[i]);
        // The whole value is refused rather than having these characters dropped, so the caller
        // never gets a shortened value.
        if (c == U'\r' || c == U'\n' || c == U'\0')
            return std::nullopt;
        // A UTF-16 surrogate pair (wchar_t is 16 bits on Windows) is one
        // character; a lone surrogate is encoded as it stands.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < value.size()) {
            const char32_t low = static_cast<char32_t>(value[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                // U+1F600 arrives as 0xD83D 0xDE00: (0x3D << 10) + 0x200 + 0x10000 = 0x1F600. The
                // low unit is then consumed.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // Unreserved characters are all ASCII, so casting back to wchar_t keeps them unchanged.
        if (IsUnreserved(c))
            out += static_cast<wchar_t>(c);
        else
            AppendUtf8(out, c);
    }
    return out;
}

// An empty host fails, and so does any character outside the listed ASCII set.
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
