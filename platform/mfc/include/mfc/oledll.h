#pragma once
// The module-level parts of DllGetClassObject and DllCanUnloadNow, which
// each control DLL exports under those names.

#include <windows.h>
#include <objbase.h>

// Starts the module's application object if needed, then hands out the
// factory of clsid.
HRESULT AfxDllGetClassObject(REFCLSID clsid, REFIID iid, void** object);
// S_OK (after ending the application object) when no object lives and no
// host holds a lock; S_FALSE otherwise.
HRESULT AfxDllCanUnloadNow();
