#include "stream_reader.h"

namespace {

// A stalled server ends the read after this long, so that stopping a player
// never waits longer.
constexpr DWORD kTimeoutMs = 5000;

bool IsHttpAddress(const std::string& address) {
    constexpr char kScheme[] = "http://";
    // An address shorter than the scheme, such as "http:/", is rejected before any character is
    // indexed.
    if (address.size() < sizeof kScheme - 1)
        return false;
    for (size_t i = 0; i < sizeof kScheme - 1; ++i) {
        char c = address[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != kScheme[i])
            return false;
    }
    return true;
}

}  // namespace

StreamReader::~StreamReader() {
    if (m_request)
        InternetCloseHandle(m_request);
    if (m_session)
        InternetCloseHandle(m_session);
}

bool StreamReader::Open(const std::string& address, std::string& why) {
    if (!IsHttpAddress(address)) {
        why = "not an http address";
        return false;
    }
    m_session = InternetOpenA("libvlc2", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!m_session) {
        why = "cannot start WinINet";
        return false;
    }
    // The same 5000 ms bounds connecting and each receive, so a server that stops sending makes a
    // Read fail instead of blocking forever.
    DWORD timeout = kTimeoutMs;
    InternetSetOptionA(m_session, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
    InternetSetOptionA(m_session, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
    const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                        INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI;
    m_request = InternetOpenUrlA(m_session, address.c_str(), nullptr, 0, flags, 0);
    if (!m_request) {
        why = "cannot connect";
        return false;
    }
    DWORD status = 0;
    DWORD size = sizeof status;
    // When the query itself fails, status stays 0 and the reason reads "HTTP status 0".
    if (!HttpQueryInfoA(m_request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) ||
        status != 200) {
        why = "HTTP status " + std::to_string(status);
        return false;
    }
    return true;
}

bool StreamReader::Read(void* buffer, size_t size) {
    auto* at = static_cast<char*>(buffer);
    while (size > 0) {
        DWORD read = 0;
        // InternetReadFile may return fewer bytes than asked, hence the loop; success with zero
        // bytes means the body ended before the buffer filled, which counts as failure. Asking 100
        // bytes and getting 60 then 40 succeeds; getting 60 then 0 fails.
        if (!InternetReadFile(m_request, at, static_cast<DWORD>(size), &read) || read == 0)
            return false;
        at += read;
        size -= read;
    }
    return true;
}
