/*
 * Lets a record through when its texts hold no line breaks or NULs, and checks port and host only
 * for a record that names an event.
 */
#include "event_info_check.h"

#include "url_host.h"

#include <string_view>

namespace {

constexpr unsigned long kHighestPort = 65535;

bool IsSingleLineText(BSTR text) {
    // Viewing the BSTR by its stored length lets an embedded NUL be caught; a null BSTR counts as
    // empty.
    const std::wstring_view view(text ? text : L"", SysStringLen(text));
    return view.find_first_of(std::wstring_view(L"\r\n\0", 3)) == std::wstring_view::npos;
}

}  // namespace

bool IsAcceptableEventInfo(BSTR cameraName, BSTR ip, unsigned long port, BSTR cookie, unsigned long eventID,
                           BSTR eventName) {
    for (BSTR text : {cameraName, ip, cookie, eventName}) {
        if (!IsSingleLineText(text))
            return false;
    }
    if (eventID == 0)
        return true;
    return port >= 1 && port <= kHighestPort && IsPlainUrlHost(std::wstring_view(ip ? ip : L"", SysStringLen(ip)));
}
