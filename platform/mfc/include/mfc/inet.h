#pragma once
// The WinINet classes of the class layer: a session, an HTTP connection made
// from it, and one request on that connection. Failures of the underlying
// calls throw a CInternetException* that the catcher deletes (Delete).
//
//     CInternetSession session;
//     CHttpConnection* connection = session.GetHttpConnection(L"host", 80);
//     CHttpFile* file = connection->OpenRequest(L"GET", L"path?query");
//     file->SendRequest();
//
// Objects made by another are the caller's to delete; close (or delete) a
// request before its connection and the connection before its session.

#include <windows.h>
#include <wininet.h>

#include "mfc/cstring.h"

class CInternetException {
public:
    explicit CInternetException(DWORD error) : m_dwError(error) {}
    // Frees an exception that was thrown as a pointer.
    void Delete();

    DWORD m_dwError;  // the system's error number of the failed call
};

class CHttpFile {
public:
    explicit CHttpFile(HINTERNET request) : m_hRequest(request) {}
    ~CHttpFile();
    CHttpFile(const CHttpFile&) = delete;
    CHttpFile& operator=(const CHttpFile&) = delete;

    // A DWORD option of this request (INTERNET_OPTION_RECEIVE_TIMEOUT, ...).
    BOOL SetOption(DWORD option, DWORD value);
    // Lines of "Name: value\r\n"; flags as HttpAddRequestHeaders takes them
    // (HTTP_ADDREQ_FLAG_ADD_IF_NEW adds a header only if it is not there).
    BOOL AddRequestHeaders(const wchar_t* headers, DWORD flags);
    void SendRequest();
    BOOL QueryInfoStatusCode(DWORD& status);
    // Reads up to the next line feed (dropped with a carriage return before
    // it) as 8-bit text in the ANSI code page: FALSE at the end of the body.
    BOOL ReadString(CString& line);
    void Close();

private:
    HINTERNET m_hRequest;
};

class CHttpConnection {
public:
    explicit CHttpConnection(HINTERNET connection) : m_hConnection(connection) {}
    ~CHttpConnection();
    CHttpConnection(const CHttpConnection&) = delete;
    CHttpConnection& operator=(const CHttpConnection&) = delete;

    // An HTTP/1.1 request for the object (path and query, no leading "/"
    // needed) with the INTERNET_FLAG_* flags given.
    CHttpFile* OpenRequest(const wchar_t* verb, const wchar_t* object, DWORD_PTR context = 1, DWORD flags = 0);
    void Close();

private:
    HINTERNET m_hConnection;
};

class CInternetSession {
public:
    // No agent text: WinINet sends none. Throws when WinINet cannot start.
    explicit CInternetSession(const wchar_t* agent = nullptr, DWORD_PTR context = 1,
                              DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG, DWORD flags = 0);
    ~CInternetSession();
    CInternetSession(const CInternetSession&) = delete;
    CInternetSession& operator=(const CInternetSession&) = delete;

    // A DWORD option of the session (INTERNET_OPTION_CONNECT_TIMEOUT, ...);
    // connections and requests made afterwards inherit it.
    BOOL SetOption(DWORD option, DWORD value);
    CHttpConnection* GetHttpConnection(const wchar_t* server, INTERNET_PORT port, const wchar_t* user = nullptr,
                                       const wchar_t* password = nullptr);
    void Close();

private:
    HINTERNET m_hSession = nullptr;
    DWORD_PTR m_context;
};
