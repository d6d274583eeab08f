/*
 * Loads a registered type library, retrying with locale 0x409 when the requested locale fails and
 * differs from it.
 */
#include "player/control_type_library.h"

namespace {

constexpr LCID kTypeLibLocale = 0x409;

}  // namespace

HRESULT LoadControlTypeLib(REFGUID libid, WORD verMajor, WORD verMinor, LCID lcid, ITypeLib** typeLib) {
    HRESULT hr = LoadRegTypeLib(libid, verMajor, verMinor, lcid, typeLib);
    if (FAILED(hr) && lcid != kTypeLibLocale)
        hr = LoadRegTypeLib(libid, verMajor, verMinor, kTypeLibLocale, typeLib);
    return hr;
}
