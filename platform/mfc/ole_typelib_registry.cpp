/*
 * Registers the type library embedded in a module, but only after checking that its GUID is the
 * one asked for, and unregisters a library by GUID, version and locale for the running build's
 * pointer width.
 */
#include "mfc/oleregistry.h"

#include <windows.h>
#include <oleauto.h>

#include <string>

BOOL AfxOleRegisterTypeLib(HINSTANCE module, REFGUID libid) {
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return FALSE;
    ITypeLib* typeLib = nullptr;
    if (FAILED(LoadTypeLibEx(path, REGKIND_NONE, &typeLib)))
        return FALSE;

    // The library in the resources must be the one the caller names.
    TLIBATTR* attributes = nullptr;
    bool same = SUCCEEDED(typeLib->GetLibAttr(&attributes)) && IsEqualGUID(attributes->guid, libid);
    if (attributes)
        typeLib->ReleaseTLibAttr(attributes);

    std::wstring folder(path);
    // Keeps everything before the last backslash as the help folder, e.g. C:\lib\ctl.ocx gives
    // C:\lib; with no backslash the string empties and null is passed instead.
    folder.erase(folder.find_last_of(L'\\') == std::wstring::npos ? 0 : folder.find_last_of(L'\\'));
    HRESULT hr = same ? RegisterTypeLib(typeLib, path, folder.empty() ? nullptr : folder.data()) : E_FAIL;
    typeLib->Release();
    return SUCCEEDED(hr) ? TRUE : FALSE;
}

BOOL AfxOleUnregisterTypeLib(REFGUID libid, WORD verMajor, WORD verMinor, LCID lcid) {
    SYSKIND width = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
    return SUCCEEDED(UnRegisterTypeLib(libid, verMajor, verMinor, lcid, width)) ? TRUE : FALSE;
}
