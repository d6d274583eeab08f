/*
 * Implements drawing with one transparent colour in two steps. MakeTransparentMask builds a
 * monochrome mask once and blackens the picture's transparent pixels in place. StretchPicture then
 * ANDs the mask onto the destination and ORs the picture over it, leaving the destination
 * unchanged wherever the mask is white.
 */
#include "masked_bitmap.h"

BOOL MakeTransparentMask(CBitmap& picture, CBitmap& mask, COLORREF transparentColor) {
    BITMAP info{};
    if (!picture.GetBitmap(&info))
        return FALSE;
    // Any earlier mask is dropped first, so the same mask object can be rebuilt.
    mask.DeleteObject();
    // One plane at one bit per pixel gives a monochrome bitmap the picture's size.
    if (!mask.Attach(CreateBitmap(info.bmWidth, info.bmHeight, 1, 1, nullptr)))
        return FALSE;
    CDC pictureDC;
    CDC maskDC;
    pictureDC.CreateCompatibleDC(nullptr);
    maskDC.CreateCompatibleDC(nullptr);
    CBitmap* oldPicture = pictureDC.SelectObject(&picture);
    CBitmap* oldMask = maskDC.SelectObject(&mask);
    // Colour to monochrome: the background colour becomes white.
    pictureDC.SetBkColor(transparentColor);
    maskDC.BitBlt(0, 0, info.bmWidth, info.bmHeight, &pictureDC, 0, 0, SRCCOPY);
    // Monochrome to colour: white becomes the background colour (black),
    // black the text colour (white); AND keeps the opaque pixels.
    pictureDC.SetBkColor(RGB(0, 0, 0));
    pictureDC.SetTextColor(RGB(255, 255, 255));
    // White mask pixels arrive as black and AND the transparent pixels to black; black ones arrive
    // as white, which leaves opaque pixels unchanged.
    pictureDC.BitBlt(0, 0, info.bmWidth, info.bmHeight, &maskDC, 0, 0, SRCAND);
    // The original bitmaps are selected back before the DCs go, so neither bitmap is left
    // selected.
    maskDC.SelectObject(oldMask);
    pictureDC.SelectObject(oldPicture);
    return TRUE;
}

void StretchPicture(CDC* dc, const RECT& destination, CBitmap& picture, CBitmap* mask, const RECT& source) {
    CRect to(destination);
    CRect from(source);
    CDC memory;
    memory.CreateCompatibleDC(dc);
    if (mask) {
        CBitmap* old = memory.SelectObject(mask);
        // In the AND pass, a white (transparent) mask pixel becomes white and keeps the
        // destination, while a black one becomes black and clears it.
        COLORREF oldBack = dc->SetBkColor(RGB(255, 255, 255));
        COLORREF oldText = dc->SetTextColor(RGB(0, 0, 0));
        dc->StretchBlt(to.left, to.top, to.Width(), to.Height(), &memory, from.left, from.top, from.Width(),
                       from.Height(), SRCAND);
        dc->SetBkColor(oldBack);
        dc->SetTextColor(oldText);
        // The OR pass adds nothing where the picture was blackened and fills the cleared pixels
        // with the opaque ones.
        memory.SelectObject(&picture);
        dc->StretchBlt(to.left, to.top, to.Width(), to.Height(), &memory, from.left, from.top, from.Width(),
                       from.Height(), SRCPAINT);
        memory.SelectObject(old);
        return;
    }
    // Without a mask, the picture is copied opaque.
    CBitmap* old = memory.SelectObject(&picture);
    dc->StretchBlt(to.left, to.top, to.Width(), to.Height(), &memory, from.left, from.top, from.Width(), from.Height(),
                   SRCCOPY);
    memory.SelectObject(old);
}
