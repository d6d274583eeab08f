/*
 * Formats the module's fixed file version from its version resource into the caller's buffer, or a
 * newly allocated one, and leaves "0,0,0,0" when the resource or its root block is missing.
 */
#include "player/file_version.h"

#include "mfc/module.h"

wchar_t* GetFileVersionString(wchar_t* buffer) {
    if (!buffer)
        buffer = new wchar_t[kFileVersionChars];
    wsprintfW(buffer, L"0,0,0,0");

    HMODULE module = AfxGetInstanceHandle();
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(1), RT_VERSION);
    HGLOBAL loaded = info ? LoadResource(module, info) : nullptr;
    void* block = loaded ? LockResource(loaded) : nullptr;
    if (!block)
        return buffer;

    void* value = nullptr;
    UINT length = 0;
    // Only a root value of exactly VS_FIXEDFILEINFO's size is read; for example, dwFileVersionMS
    // 0x00020001 and dwFileVersionLS 0x00050000 give "2,1,5,0".
    if (VerQueryValueW(block, L"\\", &value, &length) && length == sizeof(VS_FIXEDFILEINFO)) {
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
        wsprintfW(buffer, L"%d,%d,%d,%d", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                  HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    }
    return buffer;
}
