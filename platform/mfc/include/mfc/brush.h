/*
 * A brush wrapper: the color constructor calls CreateSolidBrush, whose Attach leaves the object
 * empty when creation fails.
 */
#pragma once
// CBrush: a GDI brush.

#include "mfc/gdiobject.h"

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }

    static CBrush* FromHandle(HBRUSH brush);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }

    BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
};
