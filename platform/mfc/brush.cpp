/*
 * CBrush::FromHandle gives the per-thread wrapper of a brush handle, which never deletes it.
 */
#include "mfc/brush.h"

#include "gdi_wrappers.h"

CBrush* CBrush::FromHandle(HBRUSH brush) {
    return GdiWrapperOf<CBrush>(brush);
}
