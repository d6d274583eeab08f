#pragma once
// The module (DLL or program) that this code is linked into: where its
// window classes are registered and its resources are found.

#include <windows.h>

HINSTANCE AfxGetInstanceHandle();
