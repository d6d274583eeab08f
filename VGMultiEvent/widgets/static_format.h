#pragma once
// The DrawText format a static's style asks for: alignment, prefix and
// ellipsis bits, and tab expansion when the text has a tab.

#include <windows.h>

UINT DrawTextFormatOf(DWORD style, bool textHasTab);
