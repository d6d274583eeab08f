/*
 * Writes and removes the HKEY_CLASSES_ROOT entries through which COM finds an in-process control
 * or property page in a module. Anonymous helpers turn a GUID, the module path and a string
 * resource into text, and SetText writes one REG_SZ value, creating its key as needed. Both
 * register functions share RegisterServerClass for the CLSID key and its InprocServer32 subkey.
 * The control variant adds further subkeys and a ProgID key that points back at the CLSID. Each
 * chain of writes stops at its first failure.
 */
#include "mfc/oleregistry.h"

#include <string>

namespace {

std::wstring GuidText(REFGUID guid) {
    wchar_t text[40] = {};
    // A braced GUID takes 38 characters plus the terminator, so 40 is enough.
    StringFromGUID2(guid, text, 40);
    return text;
}

std::wstring ModulePath(HINSTANCE module) {
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    // A result of MAX_PATH means the path was truncated, and 0 means failure; both give an empty
    // string rather than a cut path.
    return std::wstring(path, length < MAX_PATH ? length : 0);
}

std::wstring ResourceString(HINSTANCE module, UINT id) {
    const wchar_t* text = nullptr;
    // With a buffer size of 0, LoadStringW stores a read-only pointer into the resource itself,
    // and that text need not be null-terminated, so the returned length bounds the copy.
    int length = LoadStringW(module, id, reinterpret_cast<wchar_t*>(&text), 0);
    return length > 0 ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

// Sets the default value (name null) or a named value of HKCR\keyPath.
bool SetText(const std::wstring& keyPath, const wchar_t* name, const std::wstring& value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    // The byte count includes the terminator: the value "0" is 2 characters, so 4 bytes.
    LONG result = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

bool RegisterServerClass(HINSTANCE module, const std::wstring& classKey, UINT idTypeName, int regFlags) {
    std::wstring server = classKey + L"\\InprocServer32";
    bool ok =
        SetText(classKey, nullptr, ResourceString(module, idTypeName)) && SetText(server, nullptr, ModulePath(module));
    if (ok && (regFlags & afxRegApartmentThreading))
        ok = SetText(server, L"ThreadingModel", L"Apartment");
    return ok;
}

}  // namespace

BOOL AfxOleRegisterControlClass(HINSTANCE module, REFCLSID clsid, const wchar_t* progId, UINT idTypeName, UINT idBitmap,
                                int regFlags, DWORD miscStatus, REFGUID libid, WORD verMajor, WORD verMinor) {
    std::wstring classKey = L"CLSID\\" + GuidText(clsid);
    std::wstring typeName = ResourceString(module, idTypeName);
    // The version pair 1, 0 is written as "1.0", and the toolbox bitmap as the module path, a
    // comma and the resource id, e.g. "<path>, 5".
    bool ok =
        RegisterServerClass(module, classKey, idTypeName, regFlags) &&
        SetText(classKey + L"\\ProgID", nullptr, progId) && SetText(classKey + L"\\Control", nullptr, L"") &&
        SetText(classKey + L"\\ToolboxBitmap32", nullptr, ModulePath(module) + L", " + std::to_wstring(idBitmap)) &&
        SetText(classKey + L"\\MiscStatus", nullptr, L"0") &&
        SetText(classKey + L"\\MiscStatus\\1", nullptr, std::to_wstring(miscStatus)) &&
        SetText(classKey + L"\\TypeLib", nullptr, GuidText(libid)) &&
        SetText(classKey + L"\\Version", nullptr, std::to_wstring(verMajor) + L"." + std::to_wstring(verMinor)) &&
        SetText(progId, nullptr, typeName) && SetText(std::wstring(progId) + L"\\CLSID", nullptr, GuidText(clsid));
    return ok ? TRUE : FALSE;
}

BOOL AfxOleRegisterPropertyPageClass(HINSTANCE module, REFCLSID clsid, UINT idTypeName, int regFlags) {
    return RegisterServerClass(module, L"CLSID\\" + GuidText(clsid), idTypeName, regFlags) ? TRUE : FALSE;
}

BOOL AfxOleUnregisterClass(REFCLSID clsid, const wchar_t* progId) {
    // A key that is already gone counts as removed.
    auto removed = [](LONG result) { return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND; };
    bool ok = removed(RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + GuidText(clsid)).c_str()));
    // A null or empty progId skips its delete; otherwise that delete runs even after a failed
    // CLSID delete, because the call sits before && ok.
    if (progId && *progId)
        ok = removed(RegDeleteTreeW(HKEY_CLASSES_ROOT, progId)) && ok;
    return ok ? TRUE : FALSE;
}
