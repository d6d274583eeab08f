/*
 * Wraps a GDI font handle. CreateFont and CreateFontIndirect make the font through the Win32 calls
 * and hand it to Attach, so the CGdiObject base owns it and deletes it. FromHandle wraps an
 * existing handle without taking ownership.
 */
#pragma once
// CFont: a GDI font.

#include "mfc/gdiobject.h"

class CFont : public CGdiObject {
public:
    static CFont* FromHandle(HFONT font);
    // Null while no font is attached.
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }

    BOOL CreateFontIndirect(const LOGFONTW* description) { return Attach(::CreateFontIndirectW(description)); }
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, const wchar_t* face) {
        return Attach(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                    charSet, outPrecision, clipPrecision, quality, pitchAndFamily, face));
    }
};
