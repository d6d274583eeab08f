// The module's four exports.

#include "VGMultiEvent_h.h"

#include "mfc/oledll.h"
#include "player/control_registration.h"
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
    return RegisterSafeControlServer(LIBID_VGMultiEventLib, CLSID_VGMultiEvent);
}

STDAPI DllUnregisterServer() {
    return UnregisterSafeControlServer(LIBID_VGMultiEventLib, 1, 0, CLSID_VGMultiEvent);
}
