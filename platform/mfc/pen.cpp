/*
 * Finds or makes the CPen wrapper for a pen handle.
 */
#include "mfc/pen.h"

#include "gdi_wrappers.h"

CPen* CPen::FromHandle(HPEN pen) {
    return GdiWrapperOf<CPen>(pen);
}
