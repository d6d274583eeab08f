/*
 * CBitmap's members: each creating call hands its new handle to Attach, which refuses a null
 * handle or a bitmap that already holds one.
 */
#include "mfc/bitmap.h"

#include "gdi_wrappers.h"
#include "mfc/dc.h"
#include "mfc/module.h"

CBitmap* CBitmap::FromHandle(HBITMAP bitmap) {
    return GdiWrapperOf<CBitmap>(bitmap);
}

BOOL CBitmap::LoadBitmap(UINT id) {
    return Attach(::LoadBitmapW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(id)));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    return Attach(::CreateCompatibleBitmap(dc->m_hDC, width, height));
}
