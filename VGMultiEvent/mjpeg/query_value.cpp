/*
 * Helpers for putting text into a request: percent-encoding its UTF-8 bytes for a query value, and
 * finding characters that would break a request line.
 */
#include "mjpeg/query_value.h"

#include <cwchar>
#include <string>

CString PercentEncoded(const wchar_t* text) {
    const int length = static_cast<int>(std::wcslen(text));
    std::string bytes;
    if (length > 0) {
        // The first call measures the UTF-8 byte count and the second fills the buffer; an empty
        // string skips both and encodes to empty.
        bytes.resize(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr)));
        WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr);
    }
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    CString encoded;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Only unreserved characters pass through; every other byte becomes %XX in upper-case hex,
        // so ';' (0x3B) becomes %3B and a space becomes %20.
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            encoded += static_cast<wchar_t>(byte);
        } else {
            encoded += L'%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

bool HoldsLineBreak(const CString& text) {
    for (int index = 0; index < text.GetLength(); ++index) {
        // A CR, LF or NUL anywhere could end or split a header line, so any one of them marks the
        // text.
        if (text.GetAt(index) == L'\r' || text.GetAt(index) == L'\n' || text.GetAt(index) == L'\0')
            return true;
    }
    return false;
}
