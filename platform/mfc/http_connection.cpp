/*
 * CHttpConnection owns a connection handle, closed once by Close or the destructor. OpenRequest
 * returns a new CHttpFile that owns the request handle, or throws a heap-allocated
 * CInternetException with the last error.
 */
#include "mfc/inet.h"

CHttpConnection::~CHttpConnection() {
    Close();
}

CHttpFile* CHttpConnection::OpenRequest(const wchar_t* verb, const wchar_t* object, DWORD_PTR context, DWORD flags) {
    HINTERNET request = HttpOpenRequestW(m_hConnection, verb, object, nullptr, nullptr, nullptr, flags, context);
    if (!request)
        throw new CInternetException(GetLastError());
    return new CHttpFile(request);
}

void CHttpConnection::Close() {
    if (m_hConnection) {
        InternetCloseHandle(m_hConnection);
        m_hConnection = nullptr;
    }
}
