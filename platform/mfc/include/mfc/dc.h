/*
 * A thin holder of one HDC whose members mostly forward to the GDI function of the same name, with
 * m_hDC as the first argument. Copying is deleted, so only one object deletes its context. The
 * destructor is virtual so derived contexts can release theirs differently.
 */
#pragma once
// CDC: a device context. It deletes a context it made (CreateCompatibleDC)
// or was given with Attach when it goes, unless Detach took it back.

#include "mfc/geometry.h"

#include <windows.h>

class CBitmap;
class CBrush;
class CFont;
class CGdiObject;
class CPen;

class CDC {
public:
    CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();

    // Public. Null means no context is held, and each forwarding call then passes a null HDC to
    // GDI.
    HDC m_hDC = nullptr;

    operator HDC() const { return m_hDC; }

    BOOL Attach(HDC hDC);
    HDC Detach();
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();

    // Each selection returns what the context held before (a wrapper that
    // never deletes it); selecting that back restores the context.
    CBitmap* SelectObject(CBitmap* bitmap);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CPen* SelectObject(CPen* pen);

    // True only when the TECHNOLOGY capability reports a raster printer.
    BOOL IsPrinting() const { return ::GetDeviceCaps(m_hDC, TECHNOLOGY) == DT_RASPRINTER; }
    int GetClipBox(RECT* rect) const { return ::GetClipBox(m_hDC, rect); }
    int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
    int GetMapMode() const { return ::GetMapMode(m_hDC); }
    // Extents take effect only in the scaling mapping modes; each setter returns the previous
    // extent.
    CSize GetWindowExt() const;
    CSize SetWindowExt(CSize size);
    CSize GetViewportExt() const;
    CSize SetViewportExt(CSize size);
    CPoint SetWindowOrg(int x, int y);
    // A RECT lies in memory as two POINTs, left-top then right-bottom, so one call converts both
    // corners.
    void LPtoDP(RECT* rect) const { ::LPtoDP(m_hDC, reinterpret_cast<POINT*>(rect), 2); }
    void DPtoLP(RECT* rect) const { ::DPtoLP(m_hDC, reinterpret_cast<POINT*>(rect), 2); }

    COLORREF SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    COLORREF SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    BOOL GetTextMetrics(TEXTMETRICW* metrics) const { return ::GetTextMetricsW(m_hDC, metrics); }
    // length counts characters; the result is the text's width and height in logical units.
    CSize GetTextExtent(const wchar_t* text, int length) const;

    void FillSolidRect(const RECT* rect, COLORREF color);
    void FillRect(const RECT* rect, CBrush* brush);
    void DrawFocusRect(const RECT* rect) { ::DrawFocusRect(m_hDC, rect); }
    int DrawText(const wchar_t* text, int length, RECT* rect, UINT format) {
        return ::DrawTextW(m_hDC, text, length, rect, format);
    }
    // A null source CDC becomes a null source HDC.
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop) {
        return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, xSrc, ySrc, rop);
    }
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth, int srcHeight,
                    DWORD rop) {
        return ::StretchBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, xSrc, ySrc, srcWidth,
                            srcHeight, rop);
    }
};
