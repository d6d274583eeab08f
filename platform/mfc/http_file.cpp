/*
 * CHttpFile owns one request handle, closed by Close or the destructor. Its calls pass straight to
 * WinINet. SendRequest and ReadString throw a heap-allocated CInternetException carrying
 * GetLastError's code.
 */
#include "mfc/inet.h"

#include <string>

CHttpFile::~CHttpFile() {
    Close();
}

BOOL CHttpFile::SetOption(DWORD option, DWORD value) {
    return m_hRequest && InternetSetOptionW(m_hRequest, option, &value, sizeof value);
}

BOOL CHttpFile::AddRequestHeaders(const wchar_t* headers, DWORD flags) {
    // A length of -1 lets the call measure the NUL-terminated headers itself.
    return HttpAddRequestHeadersW(m_hRequest, headers, static_cast<DWORD>(-1), flags);
}

void CHttpFile::SendRequest() {
    if (!HttpSendRequestW(m_hRequest, nullptr, 0, nullptr, 0))
        throw new CInternetException(GetLastError());
}

BOOL CHttpFile::QueryInfoStatusCode(DWORD& status) {
    DWORD size = sizeof status;
    return HttpQueryInfoW(m_hRequest, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr);
}

// Reads one byte at a time up to a newline, dropping the newline and one trailing carriage return.
// Returns false only when no byte came before the end of data, so an empty line still returns
// true.
BOOL CHttpFile::ReadString(CString& line) {
    std::string bytes;
    bool any = false;
    for (;;) {
        char byte = 0;
        DWORD read = 0;
        if (!InternetReadFile(m_hRequest, &byte, 1, &read))
            throw new CInternetException(GetLastError());
        if (read == 0)
            break;
        any = true;
        if (byte == '\n')
            break;
        bytes += byte;
    }
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.pop_back();
    line = CString(bytes.c_str());
    return any;
}

void CHttpFile::Close() {
    if (m_hRequest) {
        InternetCloseHandle(m_hRequest);
        m_hRequest = nullptr;
    }
}
