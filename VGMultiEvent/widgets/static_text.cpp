/*
 * CStaticText paints its stored text itself in OnPaint, with its own font, colour and format,
 * always as a single line. The reflected CtlColor returns a null brush, so no background is
 * painted behind it. Refresh invalidates the parent's area first, so the parent repaints what
 * shows through before the label draws over it.
 */
#include "static_text.h"

#include "mfc/paintdc.h"

#include <cwchar>

BEGIN_MESSAGE_MAP(CStaticText, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_PAINT()
END_MESSAGE_MAP()

void CStaticText::SetFont(const wchar_t* face, int height, int weight, BOOL italic, BOOL underline) {
    // A null face is treated as empty, so wcscmp and the stored face always get a valid string.
    if (!face)
        face = L"";
    // The m_hObject test makes the first call always create a font.
    if (m_font.m_hObject && height == m_nFontHeight && wcscmp(face, m_strFontFace.GetString()) == 0)
        return;
    m_font.DeleteObject();
    m_font.CreateFont(height, 0, 0, 0, weight, static_cast<BYTE>(italic), static_cast<BYTE>(underline), 0, ANSI_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
    m_nFontHeight = height;
    m_strFontFace = face;
}

void CStaticText::Refresh() {
    CWnd* parent = GetParent();
    if (parent) {
        CRect place;
        GetWindowRect(&place);
        parent->ScreenToClient(&place);
        // FALSE means no erase: the parent repaints its own picture over the area when it paints.
        parent->InvalidateRect(&place, FALSE);
    }
    Invalidate(TRUE);
}

HBRUSH CStaticText::CtlColor(CDC* dc, UINT) {
    dc->SetBkMode(TRANSPARENT);
    // The null brush leaves the background unpainted, so the parent's pixels stay behind the text.
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

void CStaticText::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The font is selected only once SetFont has created one; otherwise the DC's own font is used.
    CFont* oldFont = m_font.m_hObject ? dc.SelectObject(&m_font) : nullptr;
    int oldMode = dc.SetBkMode(TRANSPARENT);
    COLORREF oldColour = dc.SetTextColor(m_crText);
    // DT_SINGLELINE is always added, so line breaks in the text never start a new line; -1 marks
    // the text as null-terminated.
    dc.DrawText(m_strText.GetString(), -1, &client, m_nFormat | DT_SINGLELINE);
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
    if (oldFont)
        dc.SelectObject(oldFont);
}
