// The module's four exports.

#include "VGResource_h.h"
#include "vgresource_ctrl.h"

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
    return RegisterSafeControlServer(LIBID_VGResourceLib, CLSID_VGResource);
}

STDAPI DllUnregisterServer() {
    return UnregisterSafeControlServer(LIBID_VGResourceLib, 1, 0, CLSID_VGResource);
}
