/*
 * Provides the DLL entry helpers. A class-object request starts the module first, and unloading
 * stops it only once no objects or server locks remain.
 */
#include "mfc/oledll.h"

#include "mfc/olecontrolmodule.h"
#include "mfc/oleobjectfactory.h"

HRESULT AfxDllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!AfxStartModule())
        return E_FAIL;
    return COleObjectFactory::GetClassObject(clsid, iid, object);
}

HRESULT AfxDllCanUnloadNow() {
    if (!AfxOleCanExitApp())
        return S_FALSE;
    AfxStopModule();
    return S_OK;
}
