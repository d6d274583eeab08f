#include "player/control_registration.h"

#include "mfc/module.h"
#include "mfc/olecontrolmodule.h"
#include "mfc/oleobjectfactory.h"
#include "mfc/oleregistry.h"

#include <objsafe.h>
#include <olectl.h>

namespace {

constexpr LCID kTypeLibLocale = 0x409;

}  // namespace

HRESULT RegisterSafeControlServer(REFGUID libid, REFCLSID controlClsid) {
    if (!AfxStartModule())
        return E_FAIL;
    if (!AfxOleRegisterTypeLib(AfxGetInstanceHandle(), libid))
        return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(TRUE))
        return SELFREG_E_CLASS;

    HRESULT hr = RegisterCategory(CATID_SafeForInitializing, L"Controls safely initializable from persistent data!");
    if (SUCCEEDED(hr))
        hr = AddClassToCategory(controlClsid, CATID_SafeForInitializing);
    // The two blanks before "scriptable" are part of the registered text.
    if (SUCCEEDED(hr))
        hr = RegisterCategory(CATID_SafeForScripting, L"Controls safely  scriptable!");
    if (SUCCEEDED(hr))
        hr = AddClassToCategory(controlClsid, CATID_SafeForScripting);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT UnregisterSafeControlServer(REFGUID libid, WORD verMajor, WORD verMinor, REFCLSID controlClsid) {
    if (!AfxStartModule())
        return E_FAIL;
    if (!AfxOleUnregisterTypeLib(libid, verMajor, verMinor, kTypeLibLocale))
        return SELFREG_E_TYPELIB;
    // The categories are left while the class key still exists: the
    // system's category manager refuses to edit a class it cannot find.
    HRESULT hr = RemoveClassFromCategory(controlClsid, CATID_SafeForInitializing);
    if (SUCCEEDED(hr))
        hr = RemoveClassFromCategory(controlClsid, CATID_SafeForScripting);
    if (FAILED(hr))
        return hr;
    if (!COleObjectFactory::UpdateRegistryAll(FALSE))
        return SELFREG_E_CLASS;
    return S_OK;
}
