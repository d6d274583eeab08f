#pragma once
// CxStatic: an owner-drawn static with a background bitmap or colour, its
// own font and text colour, and word-wrapped text. It draws through one
// off-screen bitmap and erases nothing, so frequent text changes do not
// flicker. A ".bmp" file dropped on it becomes its background.

#include "mfc/brush.h"
#include "mfc/cstring.h"
#include "mfc/font.h"
#include "mfc/static.h"

class CxStatic : public CStatic {
public:
    CxStatic();
    ~CxStatic() override;

    // A bitmap resource of the module as the background (its greys become
    // the system's 3-D colours); a missing one leaves the background.
    void SetBitmap(UINT id);
    // Takes ownership of the bitmap as the background.
    void SetBitmapHandle(HBITMAP bitmap);
    void LoadBitmapFile(const wchar_t* path);
    void SetText(const wchar_t* text);
    void SetFont(const wchar_t* face, int size, int weight);
    void SetLogFont(const LOGFONTW& description);

    const CString& GetText() const { return m_strText; }
    BOOL HasBitmap() const { return m_bHasBitmap; }
    HBITMAP GetBitmapHandle() const { return m_hBitmap; }
    const CString& GetBitmapFile() const { return m_strBitmapFile; }
    int GetBitmapId() const { return m_nBitmapId; }
    HFONT GetFontHandle() const { return m_font; }

    void DrawItem(LPDRAWITEMSTRUCT item) override;

    // Set by the owner, followed by a redraw.
    COLORREF m_crText;

protected:
    void PreSubclassWindow() override;
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnDropFiles(HDROP drop);
    DECLARE_MESSAGE_MAP()

private:
    CString m_strText;
    BOOL m_bWordWrap = TRUE;
    COLORREF m_crBack;
    CBrush* m_pBackBrush;
    DWORD m_dwOrigStyle = 0;
    // A gradient background is one of the class's options; this control
    // never selects it, but looks the function up as the class always has.
    HMODULE m_hMsimg32;
    FARPROC m_pfnGradientFill = nullptr;
    BOOL m_bHasBitmap = FALSE;
    int m_nBitmapId = -1;
    HBITMAP m_hBitmap = nullptr;
    BITMAP m_bmInfo{};
    CString m_strBitmapFile;
    CFont m_font;
};
