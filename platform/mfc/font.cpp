/*
 * CFont::FromHandle gives the per-thread wrapper of a font handle, which never deletes it.
 */
#include "mfc/font.h"

#include "gdi_wrappers.h"

CFont* CFont::FromHandle(HFONT font) {
    return GdiWrapperOf<CFont>(font);
}
