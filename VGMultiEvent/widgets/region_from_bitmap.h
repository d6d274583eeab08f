#pragma once
// The window region of a picture: every pixel that is not the transparent
// colour (each of red, green and blue from the colour's value up to 16
// above it counts as that colour). Null without a bitmap; the caller owns
// the region.

#include <windows.h>

HRGN RegionFromBitmap(HBITMAP bitmap, COLORREF transparentColor);
