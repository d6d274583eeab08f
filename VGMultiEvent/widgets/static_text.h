#pragma once
// CStaticText: a transparent one-line label: the parent's picture shows
// through behind its text.

#include "mfc/cstring.h"
#include "mfc/font.h"
#include "mfc/static.h"

class CStaticText : public CStatic {
public:
    // Makes the font, unless face and height are the ones in use (a change
    // of weight, italic or underline alone keeps the font).
    void SetFont(const wchar_t* face, int height, int weight, BOOL italic = FALSE, BOOL underline = FALSE);
    // Stores the text; Refresh shows it.
    void SetText(const wchar_t* text) { m_strText = text; }
    // Repaints the parent under the label, then the label.
    void Refresh();

    const CString& GetText() const { return m_strText; }
    HFONT GetFontHandle() const { return m_font; }

    COLORREF m_crText = 0;
    WORD m_nFormat = 0;  // DrawText alignment bits

protected:
    afx_msg HBRUSH CtlColor(CDC* dc, UINT ctlColor);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CString m_strText;
    CFont m_font;
    int m_nFontHeight = 0;
    CString m_strFontFace;
};
