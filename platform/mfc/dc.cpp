/*
 * CDC's members: Attach and CreateCompatibleDC refuse when a context is already held. DeleteDC
 * detaches before deleting, so m_hDC is null afterwards. Each extent, origin and selection call
 * returns the context's previous value.
 */
#include "mfc/dc.h"

#include "gdi_wrappers.h"
#include "mfc/bitmap.h"
#include "mfc/brush.h"
#include "mfc/font.h"
#include "mfc/pen.h"

// Deletes whatever context is still held; a caller who must keep it calls Detach first.
CDC::~CDC() {
    DeleteDC();
}

BOOL CDC::Attach(HDC hDC) {
    if (m_hDC || !hDC)
        return FALSE;
    m_hDC = hDC;
    return TRUE;
}

HDC CDC::Detach() {
    HDC hDC = m_hDC;
    m_hDC = nullptr;
    return hDC;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
    if (m_hDC)
        return FALSE;
    // With a null dc the new memory context is compatible with the screen.
    m_hDC = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
    return m_hDC != nullptr;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC)
        return FALSE;
    return ::DeleteDC(Detach());
}

CSize CDC::GetWindowExt() const {
    SIZE size{};
    ::GetWindowExtEx(m_hDC, &size);
    return CSize(size.cx, size.cy);
}

CSize CDC::SetWindowExt(CSize size) {
    SIZE previous{};
    ::SetWindowExtEx(m_hDC, size.cx, size.cy, &previous);
    return CSize(previous.cx, previous.cy);
}

CSize CDC::GetViewportExt() const {
    SIZE size{};
    ::GetViewportExtEx(m_hDC, &size);
    return CSize(size.cx, size.cy);
}

CSize CDC::SetViewportExt(CSize size) {
    SIZE previous{};
    ::SetViewportExtEx(m_hDC, size.cx, size.cy, &previous);
    return CSize(previous.cx, previous.cy);
}

CPoint CDC::SetWindowOrg(int x, int y) {
    POINT previous{};
    ::SetWindowOrgEx(m_hDC, x, y, &previous);
    return CPoint(previous);
}

CSize CDC::GetTextExtent(const wchar_t* text, int length) const {
    SIZE size{};
    ::GetTextExtentPoint32W(m_hDC, text, length, &size);
    return CSize(size.cx, size.cy);
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color) {
    // ExtTextOut with an opaque rectangle fills without making a brush.
    COLORREF previous = ::SetBkColor(m_hDC, color);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, previous);
}

void CDC::FillRect(const RECT* rect, CBrush* brush) {
    ::FillRect(m_hDC, rect, brush ? static_cast<HBRUSH>(brush->m_hObject) : nullptr);
}

// GDI returns the previously selected handle. GdiWrapperOf turns it into a per-thread wrapper that
// never deletes it, or gives null when the selection failed.
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    return GdiWrapperOf<CBitmap>(::SelectObject(m_hDC, bitmap ? bitmap->m_hObject : nullptr));
}

CBrush* CDC::SelectObject(CBrush* brush) {
    return GdiWrapperOf<CBrush>(::SelectObject(m_hDC, brush ? brush->m_hObject : nullptr));
}

CFont* CDC::SelectObject(CFont* font) {
    return GdiWrapperOf<CFont>(::SelectObject(m_hDC, font ? font->m_hObject : nullptr));
}

CPen* CDC::SelectObject(CPen* pen) {
    return GdiWrapperOf<CPen>(::SelectObject(m_hDC, pen ? pen->m_hObject : nullptr));
}
