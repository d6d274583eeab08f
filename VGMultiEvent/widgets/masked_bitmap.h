#pragma once
// Bitmaps with one colour treated as transparent, drawn through a
// monochrome mask: AND with the mask, then OR with the picture.

#include "mfc/bitmap.h"
#include "mfc/dc.h"

// Makes mask (white where picture is transparentColor) and blackens those
// pixels of picture, so that the OR adds nothing there.
BOOL MakeTransparentMask(CBitmap& picture, CBitmap& mask, COLORREF transparentColor);

// Stretches the source part of picture over the destination rectangle,
// through mask when one is given, else opaque.
void StretchPicture(CDC* dc, const RECT& destination, CBitmap& picture, CBitmap* mask, const RECT& source);
