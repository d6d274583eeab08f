#pragma once
// Self-registration of a player control module (DllRegisterServer and
// DllUnregisterServer): its type library from its own resources, every class
// factory of the module, and the two component categories that mark the
// control safe for scripting and for initialising from a page's parameters.

#include <windows.h>

// The type library, the classes, then both categories with the control in
// them. SELFREG_E_TYPELIB or SELFREG_E_CLASS for the first two steps; a
// category step's own failure is returned as it is, and ends the work.
HRESULT RegisterSafeControlServer(REFGUID libid, REFCLSID controlClsid);

// Removes the type library (libid, version major.minor, locale 0x409), the
// control from both categories, and the classes. The categories themselves
// stay registered for other controls.
HRESULT UnregisterSafeControlServer(REFGUID libid, WORD verMajor, WORD verMinor, REFCLSID controlClsid);
