#pragma once
// A control's registered type library, for its IDispatch.

#include <windows.h>
#include <oleauto.h>

// Loads the type library libid (version major.minor) registered for the
// caller's locale, or else for 0x409 where the controls register it, so a
// host in another locale still finds it. One reference for the caller.
HRESULT LoadControlTypeLib(REFGUID libid, WORD verMajor, WORD verMinor, LCID lcid, ITypeLib** typeLib);
