#include "player/file_version.h"
#include "player/log_thread.h"

#include <memory>

void StartControlLog(const char* controlName) {
    LoadSettings();
    if (!g_bDebug)
        return;

    // The first start with the marker makes the module's log thread; later
    // starts reuse it, as other controls' threads may be logging through it.
    if (!g_pLogThread) {
        wchar_t path[kLogLineChars];
        wsprintfW(path, L"%s\\%S\\%S_%S.log", g_szSettingsFolder, "Logs", "VeltSurv", controlName);
        auto* log = new CLogThread;
        g_pLogThread = log;
        log->Start(path);
    }

    DebugLog(L"=======================%S Initialization========================", controlName);
    auto version = std::make_unique<wchar_t[]>(kFileVersionChars);
    DebugLog(L"Version: %s.", GetFileVersionString(version.get()));
}

bool PlayerBaseCanUnloadNow() {
    return g_pLogThread == nullptr;
}

void StopDebugLog() {
    delete g_pLogThread.exchange(nullptr);
}
