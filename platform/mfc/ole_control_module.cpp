/*
 * Holds process-wide module state: the one registered COleControlModule, whether its InitInstance
 * has run, and counters of live objects and server locks that decide whether the module may exit.
 */
#include "mfc/olecontrolmodule.h"

#include <atomic>
#include <mutex>

namespace {

COleControlModule* g_app = nullptr;
std::mutex g_startMutex;
bool g_started = false;
std::atomic<long> g_objectCount{0};
std::atomic<long> g_serverLocks{0};

}  // namespace

COleControlModule::COleControlModule() {
    g_app = this;
}

COleControlModule::~COleControlModule() {
    if (g_app == this)
        g_app = nullptr;
}

BOOL AfxStartModule() {
    std::lock_guard<std::mutex> lock(g_startMutex);
    // A failed InitInstance leaves g_started false, so a later call retries. With no module
    // registered, starting counts as success.
    if (!g_started && g_app)
        g_started = g_app->InitInstance() != FALSE;
    return g_started || !g_app;
}

void AfxStopModule() {
    std::lock_guard<std::mutex> lock(g_startMutex);
    if (g_started && g_app)
        g_app->ExitInstance();
    g_started = false;
}

void AfxOleLockApp() {
    ++g_objectCount;
}

void AfxOleUnlockApp() {
    --g_objectCount;
}

void AfxOleLockServer(BOOL lock) {
    if (lock)
        ++g_serverLocks;
    else
        --g_serverLocks;
}

BOOL AfxOleCanExitApp() {
    return g_objectCount == 0 && g_serverLocks == 0;
}
