/*
 * CPen wraps an HPEN: CreatePen attaches a new GDI pen, and FromHandle maps an existing handle.
 */
#pragma once
// CPen: a GDI pen.

#include "mfc/gdiobject.h"

class CPen : public CGdiObject {
public:
    static CPen* FromHandle(HPEN pen);
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }

    BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
};
