/*
 * CInternetSession owns one WinINet session handle and opens HTTP connections on it, throwing a
 * heap-allocated CInternetException on failure.
 */
#include "mfc/inet.h"

CInternetSession::CInternetSession(const wchar_t* agent, DWORD_PTR context, DWORD accessType, DWORD flags)
    : m_context(context) {
    m_hSession = InternetOpenW(agent, accessType, nullptr, nullptr, flags);
    // The exception is thrown by pointer, so whoever catches it must call Delete on it.
    if (!m_hSession)
        throw new CInternetException(GetLastError());
}

CInternetSession::~CInternetSession() {
    Close();
}

BOOL CInternetSession::SetOption(DWORD option, DWORD value) {
    // This is FALSE once Close has run; the option is passed by the address of a local DWORD.
    return m_hSession && InternetSetOptionW(m_hSession, option, &value, sizeof value);
}

CHttpConnection* CInternetSession::GetHttpConnection(const wchar_t* server, INTERNET_PORT port, const wchar_t* user,
                                                     const wchar_t* password) {
    // The session's context goes with the connection; the caller owns the returned object.
    HINTERNET connection =
        InternetConnectW(m_hSession, server, port, user, password, INTERNET_SERVICE_HTTP, 0, m_context);
    if (!connection)
        throw new CInternetException(GetLastError());
    return new CHttpConnection(connection);
}

void CInternetSession::Close() {
    if (m_hSession) {
        InternetCloseHandle(m_hSession);
        // The handle is cleared so that the destructor's own Close does nothing after an explicit
        // Close.
        m_hSession = nullptr;
    }
}
