/*
 * Draws a static control itself. On subclassing, it records the original style, switches the type
 * to owner-drawn, and copies the window's font and text. DrawItem paints through a CMemDC: first
 * the background bitmap stretched over the client area or a fill with the back brush, then the
 * text in lines placed by DrawTextFormatOf and, when m_bWordWrap is set, split by SplitTextLines.
 * The setters and the WM_SETTEXT, WM_SETFONT and WM_SIZE handlers keep those copies in step and
 * invalidate, and dropping a single .bmp file loads it as the background.
 */
#include "x_static.h"

#include "mem_dc.h"
#include "mfc/bitmap.h"
#include "mfc/module.h"
#include "portable/text_lines.h"
#include "static_format.h"

#include <cwctype>
#include <string>
#include <vector>

BEGIN_MESSAGE_MAP(CxStatic, CStatic)
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_SETTEXT, &CxStatic::OnSetText)
    ON_MESSAGE(WM_SETFONT, &CxStatic::OnSetFont)
    ON_WM_SIZE()
    ON_WM_DROPFILES()
END_MESSAGE_MAP()

namespace {

// Compares the last four characters case-insensitively, so "a.BMP" matches; a path shorter than
// the suffix never does.
bool EndsWithBmp(const std::wstring& path) {
    const std::wstring suffix = L".bmp";
    if (path.size() < suffix.size())
        return false;
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::towlower(path[path.size() - suffix.size() + i]) != suffix[i])
            return false;
    return true;
}

}  // namespace

CxStatic::CxStatic()
    : m_crText(GetSysColor(COLOR_WINDOWTEXT)), m_crBack(GetSysColor(COLOR_BTNFACE)), m_pBackBrush(new CBrush(m_crBack)),
      m_hMsimg32(LoadLibraryW(L"msimg32.dll")) {
    // GradientFill is looked up only when msimg32.dll has loaded.
    if (m_hMsimg32)
        m_pfnGradientFill = GetProcAddress(m_hMsimg32, "GradientFill");
}

CxStatic::~CxStatic() {
    DestroyWindow();
    delete m_pBackBrush;
    if (m_hBitmap)
        DeleteObject(m_hBitmap);
    if (m_hMsimg32)
        FreeLibrary(m_hMsimg32);
}

void CxStatic::PreSubclassWindow() {
    // SS_CENTER and SS_RIGHT lie inside SS_TYPEMASK, so the style must be saved before ModifyStyle
    // replaces them. DrawItem reads the alignment and SS_CENTERIMAGE from this copy.
    m_dwOrigStyle = GetStyle();
    ModifyStyle(SS_TYPEMASK, SS_OWNERDRAW);
    LOGFONTW description{};
    HFONT font = GetFont();
    // Falls back to the stock GUI font, then to ANSI_VAR_FONT. The chosen font is copied through
    // its LOGFONTW, so m_font is a separate font object.
    if (!font)
        font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (!font)
        font = static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
    if (font && GetObjectW(font, sizeof(description), &description))
        m_font.CreateFontIndirect(&description);
    int length = GetWindowTextLength();
    // The buffer has one extra character for the terminator, and c_str stops the copy at the first
    // NUL.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowText(&text[0], length + 1);
    m_strText = text.c_str();
    // Sets WS_EX_ACCEPTFILES so that WM_DROPFILES reaches OnDropFiles.
    DragAcceptFiles(m_hWnd, TRUE);
    Invalidate();
}

void CxStatic::SetBitmap(UINT id) {
    // The ID and file name change even when loading fails, in which case the previous bitmap
    // stays.
    m_nBitmapId = static_cast<int>(id);
    m_strBitmapFile = L"";
    HANDLE bitmap = LoadImageW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS);
    if (bitmap)
        SetBitmapHandle(static_cast<HBITMAP>(bitmap));
}

void CxStatic::SetBitmapHandle(HBITMAP bitmap) {
    // Takes ownership of the new handle and deletes the previous one; m_bmInfo keeps the bitmap's
    // size for DrawItem.
    if (m_hBitmap)
        DeleteObject(m_hBitmap);
    m_hBitmap = bitmap;
    m_bHasBitmap = TRUE;
    GetObjectW(m_hBitmap, sizeof(m_bmInfo), &m_bmInfo);
    Invalidate();
}

void CxStatic::LoadBitmapFile(const wchar_t* path) {
    m_nBitmapId = -1;
    m_strBitmapFile = path;
    HANDLE bitmap = LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    if (bitmap)
        SetBitmapHandle(static_cast<HBITMAP>(bitmap));
}

void CxStatic::SetText(const wchar_t* text) {
    m_strText = text;
    Invalidate();
}

void CxStatic::SetFont(const wchar_t* face, int size, int weight) {
    LOGFONTW description{};
    // Copying at most LF_FACESIZE - 1 characters into the zeroed struct leaves the name
    // terminated, and a null face gives an empty name.
    wcsncpy(description.lfFaceName, face ? face : L"", LF_FACESIZE - 1);
    description.lfHeight = size;
    description.lfWeight = weight;
    SetLogFont(description);
}

void CxStatic::SetLogFont(const LOGFONTW& description) {
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&description);
    Invalidate();
}

void CxStatic::DrawItem(LPDRAWITEMSTRUCT item) {
    CDC dc;
    // The item's DC is only borrowed, and Detach at the end keeps dc from owning it when dc goes
    // out of scope.
    dc.Attach(item->hDC);
    dc.SetBkColor(m_crBack);
    CRect rect(item->rcItem);
    {
        CMemDC memDC(&dc, &rect, FALSE);
        if (m_bHasBitmap) {
            CRect client;
            GetClientRect(&client);
            CDC picture;
            picture.CreateCompatibleDC(&memDC);
            CBitmap* old = picture.SelectObject(CBitmap::FromHandle(m_hBitmap));
            memDC.StretchBlt(0, 0, client.Width(), client.Height(), &picture, 0, 0, m_bmInfo.bmWidth - 1,
                             m_bmInfo.bmHeight - 1, SRCCOPY);
            picture.SelectObject(old);
        } else {
            memDC.FillRect(&rect, m_pBackBrush);
        }
        CFont* oldFont = m_font.m_hObject ? memDC.SelectObject(&m_font) : nullptr;
        memDC.SetTextColor(m_crText);
        memDC.SetBkMode(TRANSPARENT);
        std::wstring text = m_strText.GetString();
        UINT format = DrawTextFormatOf(m_dwOrigStyle, text.find(L'\t') != std::wstring::npos);
        std::vector<std::wstring> lines;
        if (m_bWordWrap)
            lines = SplitTextLines(text, rect.Width(), [&](const wchar_t* part, int length) {
                return memDC.GetTextExtent(part, length).cx;
            });
        else
            lines.push_back(text);
        TEXTMETRICW metrics{};
        memDC.GetTextMetrics(&metrics);
        int top = rect.top;
        // Centres the block of lines vertically: a 23-pixel rect with one 16-pixel line starts 7 /
        // 2 = 3 pixels down.
        if (m_dwOrigStyle & SS_CENTERIMAGE)
            top += (rect.Height() - static_cast<int>(lines.size()) * metrics.tmHeight) / 2;
        for (size_t i = 0; i < lines.size(); ++i) {
            // Each line starts one tmHeight below the previous one and may extend to the bottom of
            // the rect.
            CRect lineRect(rect.left, top + static_cast<int>(i) * metrics.tmHeight, rect.right, rect.bottom);
            memDC.DrawText(lines[i].c_str(), static_cast<int>(lines[i].size()), &lineRect, format);
        }
        if (oldFont)
            memDC.SelectObject(oldFont);
    }
    dc.Detach();
}

BOOL CxStatic::OnEraseBkgnd(CDC*) {
    return TRUE;  // DrawItem covers everything
}

LRESULT CxStatic::OnSetText(WPARAM, LPARAM) {
    // Default stores the new text first, so the text read back afterwards is the new one.
    LRESULT result = Default();
    int length = GetWindowTextLength();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowText(&text[0], length + 1);
    m_strText = text.c_str();
    return result;
}

LRESULT CxStatic::OnSetFont(WPARAM wParam, LPARAM) {
    LRESULT result = Default();
    LOGFONTW description{};
    // A zero wParam leaves m_font as it was.
    if (wParam && GetObjectW(reinterpret_cast<HFONT>(wParam), sizeof(description), &description))
        SetLogFont(description);
    Invalidate();
    return result;
}

void CxStatic::OnSize(UINT type, int cx, int cy) {
    CStatic::OnSize(type, cx, cy);
    // The bitmap is stretched to the client size and the text is placed within it, so a resize
    // needs a full repaint.
    Invalidate();
}

void CxStatic::OnDropFiles(HDROP drop) {
    // An index of 0xFFFFFFFF asks for the number of files, and any drop other than exactly one
    // file is ignored.
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
        wchar_t path[MAX_PATH] = {};
        if (DragQueryFileW(drop, 0, path, MAX_PATH) && EndsWithBmp(path))
            LoadBitmapFile(path);
    }
    // The drop handle is freed on every path.
    DragFinish(drop);
}
