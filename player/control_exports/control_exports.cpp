// The four exports of a player control module, for the control it serves
// (kModuleControl, defined by the module).

#include "mfc/oledll.h"
#include "player/control_registration.h"
#include "player/control_shell.h"
#include "player/log_thread.h"

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    return AfxDllGetClassObject(clsid, iid, object);
}

STDAPI DllCanUnloadNow() {
    // The module's log thread, once started, runs until the module goes.
    if (!PlayerBaseCanUnloadNow())
        return S_FALSE;
    return AfxDllCanUnloadNow();
}

STDAPI DllRegisterServer() {
    return RegisterSafeControlServer(kModuleControl.libid, kModuleControl.clsid);
}

STDAPI DllUnregisterServer() {
    return UnregisterSafeControlServer(kModuleControl.libid, 1, 0, kModuleControl.clsid);
}
