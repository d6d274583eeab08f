#pragma once
#include <windows.h>

constexpr int kFileVersionChars = 1024;

// Writes the file version of the module this code is linked into as
// "major,minor,build,revision" ("0,0,0,0" without a version resource) and
// returns the buffer. A null buffer is allocated with new[] of
// kFileVersionChars characters, which the caller then deletes.
wchar_t* GetFileVersionString(wchar_t* buffer);
