#include "mjpeg/mjpeg_player.h"
#include "mjpeg/query_value.h"

#include "mfc/inet.h"

#include <cwchar>
#include <memory>

namespace {

// The appliance answers at once; a request that waits longer than this for
// a connection, or for any part of the answer, has failed. A view waits for
// nothing else before it can ask for the next rate, and closing the page
// waits for a request under way.
constexpr DWORD kRateRequestTimeoutMs = 1000;
constexpr int kObjectChars = 1024;

}  // namespace

BOOL CMjpegPlayer::RequestRate(const CEventInfo& event, int rate) {
    if (HoldsLineBreak(event.cookie))
        return FALSE;
    CString object;
    object.Format(L"surveillance/cgi/event.cgi?action=player_set_rate&timestamp=%d&rate=%d&cookie=%s&isCrossSite=%d",
                  static_cast<int>(event.timeStamp), rate, PercentEncoded(event.cookie).GetString(), event.isCrossSite);
    if (object.GetLength() >= kObjectChars)
        return FALSE;  // a cut request would name another rate or cookie
    CString cookieHeader;
    cookieHeader.Format(L"Cookie: %s\r\n", event.cookie.GetString());

    BOOL success = FALSE;
    try {
        CInternetSession session(nullptr, 1, INTERNET_OPEN_TYPE_PRECONFIG, 0);
        session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, kRateRequestTimeoutMs);
        std::unique_ptr<CHttpConnection> connection(
            session.GetHttpConnection(event.ip, static_cast<INTERNET_PORT>(event.port)));
        // No stored cookies and no stored credentials go with the request:
        // the only cookie is the explicit header below.
        std::unique_ptr<CHttpFile> file(connection->OpenRequest(L"GET", object, 1,
                                                                INTERNET_FLAG_RELOAD | INTERNET_FLAG_EXISTING_CONNECT |
                                                                    INTERNET_FLAG_NO_CACHE_WRITE |
                                                                    INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_AUTH));
        // Set on the request itself: a session's receive time-out does not
        // reach requests in every WinINet.
        file->SetOption(INTERNET_OPTION_SEND_TIMEOUT, kRateRequestTimeoutMs);
        file->SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, kRateRequestTimeoutMs);
        file->AddRequestHeaders(L"Accept: text/plain, text/html, text/htm\r\n", HTTP_ADDREQ_FLAG_ADD_IF_NEW);
        file->AddRequestHeaders(L"Accept-Charset: utf-8\r\n", HTTP_ADDREQ_FLAG_ADD_IF_NEW);
        file->AddRequestHeaders(cookieHeader, HTTP_ADDREQ_FLAG_ADD_IF_NEW);
        file->SendRequest();
        DWORD status = 0;
        if (file->QueryInfoStatusCode(status) && status == 200) {
            CString line;
            file->ReadString(line);
            success = std::wcsstr(line, L"success") != nullptr;
        }
        file->Close();
        connection->Close();
        session.Close();
    } catch (CInternetException* error) {
        error->Delete();
        success = FALSE;
    }
    return success;
}
