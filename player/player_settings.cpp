#include "player/player_settings.h"

#include <shlobj.h>

#include <io.h>

wchar_t g_szSettingsFolder[kSettingsPathChars] = {};
std::atomic<bool> g_bDebug{false};
std::atomic<bool> g_bPluginsDebug{false};
std::atomic<bool> g_bOpenGL{false};
std::atomic<bool> g_bSyncPlayerLabel{false};
std::atomic<CLogThread*> g_pLogThread{nullptr};
std::atomic<int> g_nPlayerMode{0};
std::atomic<bool> g_bClosing{false};

namespace {

HRESULT SystemAppDataFolder(wchar_t* path) {
    return SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
}

AppDataFolderLocator g_locateAppData = &SystemAppDataFolder;

bool MarkerExists(const char* name) {
    wchar_t path[kSettingsPathChars];
    wsprintfW(path, L"%s\\%S", g_szSettingsFolder, name);
    return _waccess(path, 0) == 0;
}

}  // namespace

AppDataFolderLocator SetAppDataFolderLocator(AppDataFolderLocator locator) {
    AppDataFolderLocator previous = g_locateAppData;
    g_locateAppData = locator ? locator : &SystemAppDataFolder;
    return previous;
}

void LoadSettings() {
    wchar_t appData[MAX_PATH] = {};
    if (FAILED(g_locateAppData(appData)) || appData[0] == L'\0') {
        // Without the user's folder there is no settings folder: creating
        // "\VeltSurveillance" at the root of the current drive instead would
        // be wrong, so nothing is made and every marker reads as absent.
        g_szSettingsFolder[0] = L'\0';
        g_bDebug = g_bPluginsDebug = g_bOpenGL = g_bSyncPlayerLabel = false;
        return;
    }

    wsprintfW(g_szSettingsFolder, L"%s\\%S", appData, "VeltSurveillance");
    CreateDirectoryW(g_szSettingsFolder, nullptr);  // an existing folder is fine

    wchar_t logs[kSettingsPathChars];
    wsprintfW(logs, L"%s\\%S", g_szSettingsFolder, "Logs");
    CreateDirectoryW(logs, nullptr);

    g_bDebug = MarkerExists("debug");
    g_bPluginsDebug = MarkerExists("plugins.debug");
    g_bOpenGL = MarkerExists("opengl");
    g_bSyncPlayerLabel = MarkerExists("sync_player_label");
}
