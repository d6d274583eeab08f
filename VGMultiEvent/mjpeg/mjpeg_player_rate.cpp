#include "mjpeg/ansi_text.h"
#include "mjpeg/mjpeg_player.h"
#include "mjpeg/query_value.h"

#include "http_client_result.h"
#include "stream_connection.h"
#include "vg_http_client.h"

#include <chrono>
#include <cstring>
#include <exception>
#include <string>

namespace {

constexpr int kObjectChars = 1024;

}  // namespace

// The appliance answers at once. The whole exchange (connect, request,
// status, headers and the body's first line) has the limit, however slowly
// the appliance trickles its answer: a view waits for nothing else before
// it can ask for the next rate, and closing the page waits for a request
// under way.
BOOL CMjpegPlayer::RequestRate(const CEventInfo& event, int rate, std::chrono::milliseconds limit) {
    if (HoldsLineBreak(event.cookie))
        return FALSE;
    CString object;
    object.Format(L"surveillance/cgi/event.cgi?action=player_set_rate&timestamp=%d&rate=%d&cookie=%s&isCrossSite=%d",
                  static_cast<int>(event.timeStamp), rate, PercentEncoded(event.cookie).GetString(), event.isCrossSite);
    if (object.GetLength() >= kObjectChars)
        return FALSE;  // a cut request would name another rate or cookie

    // Over the control's own client rather than WinINet, whose waits are
    // bounded one by one and cannot be ended from outside: every wait of
    // this exchange ends at its deadline. It keeps WinINet's Accept,
    // Accept-Charset and Host headers; it carries no stored cookies or
    // credentials, its only cookie is the explicit header.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    try {
        VGHttpClient client(AnsiText(event.ip), event.port, AnsiText(object), "", "", AnsiText(event.cookie),
                            SocketConnections(static_cast<int>(limit.count()), deadline));
        client.AddHeader("Accept: text/plain, text/html, text/htm");
        client.AddHeader("Accept-Charset: utf-8");
        client.AddHeader("Host: " + AnsiText(event.ip) + ":" + std::to_string(event.port));
        if (client.SendRequest() != kHttpOk || client.result() != kHttpOk || client.status() != 200)
            return FALSE;
        char line[VGSocket::kLineSize];
        if (client.ReadBodyLine(line) < 0)
            return FALSE;
        return std::strstr(line, "success") != nullptr;
    } catch (const std::exception&) {
        return FALSE;  // Winsock could not start or make a socket
    }
}
