#include "vgresource_ctrl.h"

#include "VGResource_h.h"
#include "temporary_player.h"

#include "player/log_thread.h"
#include "player/player_settings.h"

namespace {

constexpr DWORD kControlVersion = 0x00010000;  // 1.0

}  // namespace

CVGResourceCtrl::CVGResourceCtrl() : CControlShell(kModuleControl) {
    InitializeIIDs(&DIID__DVGResource, &DIID__DVGResourceEvents);
    StartControlLog("VGResource");
    RunTemporaryMpeg4Player();
}

CVGResourceCtrl::~CVGResourceCtrl() = default;

void CVGResourceCtrl::SetVideoOutMode(unsigned short voutMode) {
    // Without the user's settings folder there is no marker to write or
    // remove: the bare name would be "\opengl" at the root of the current
    // drive, which no player reads.
    if (g_szSettingsFolder[0] == L'\0')
        return;
    wchar_t path[kSettingsPathChars];
    wsprintfW(path, L"%s\\%S", g_szSettingsFolder, "opengl");
    if (voutMode == 1) {
        // No access is needed to leave an empty marker; an existing one is emptied.
        HANDLE marker = CreateFileW(path, 0, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (marker != INVALID_HANDLE_VALUE)
            CloseHandle(marker);
    } else {
        DeleteFileW(path);
    }
}

unsigned short CVGResourceCtrl::GetVideoOutMode() {
    return g_bOpenGL ? 1 : 0;
}

const DispatchMapEntry* CVGResourceCtrl::GetDispatchMap(UINT* count) const {
    static const DispatchMapEntry entries[] = {
        DispStringProperty<&CVGResourceCtrl::m_Cookie, &CVGResourceCtrl::OnCookieChanged>(1),
        DispMethod<&CVGResourceCtrl::SetVideoOutMode>(2),
        DispMethod<&CVGResourceCtrl::GetVideoOutMode>(3),
    };
    *count = sizeof(entries) / sizeof(entries[0]);
    return entries;
}

void CVGResourceCtrl::DoPropExchange(CPropExchange* exchange) {
    ExchangeVersion(exchange, kControlVersion);
    COleControl::DoPropExchange(exchange);
}
