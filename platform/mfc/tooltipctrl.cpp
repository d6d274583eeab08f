/*
 * Wraps the common tooltip control. Create makes the topmost popup and sets its owner. Each tool
 * call builds a TTTOOLINFOW with ToolOf, naming the tool by its window handle, and sends it to the
 * tooltip window. Without Create, AddTool returns FALSE, UpdateTipText does nothing and GetText
 * gives empty text.
 */
#include "mfc/tooltipctrl.h"

namespace {

// TTF_IDISHWND makes uId the tool's handle; hwnd is the tooltip's owner, which GetParent returns
// for a popup.
TTTOOLINFOW ToolOf(const CWnd* tooltip, const CWnd* tool) {
    TTTOOLINFOW info{};
    info.cbSize = sizeof(info);
    info.uFlags = TTF_IDISHWND;
    info.hwnd = ::GetParent(tooltip->m_hWnd);
    info.uId = reinterpret_cast<UINT_PTR>(tool->m_hWnd);
    return info;
}

}  // namespace

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
    // Registers the tooltip window class first, since CreateEx fails on a class that isn't
    // registered.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    if (!CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | style,
                  CRect(CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT), nullptr, 0))
        return FALSE;
    // The owner, not the parent: a tooltip is a top-level window.
    if (parent)
        ::SetWindowLongPtrW(m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(parent->m_hWnd));
    return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* tool, const wchar_t* text) {
    if (!m_hWnd || !tool || !tool->m_hWnd)
        return FALSE;
    TTTOOLINFOW info = ToolOf(this, tool);
    info.lpszText = const_cast<wchar_t*>(text);
    return static_cast<BOOL>(::SendMessageW(m_hWnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::UpdateTipText(const wchar_t* text, CWnd* tool) {
    if (!m_hWnd || !tool)
        return;
    TTTOOLINFOW info = ToolOf(this, tool);
    info.lpszText = const_cast<wchar_t*>(text);
    ::SendMessageW(m_hWnd, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::GetText(CString& text, CWnd* tool) const {
    text = L"";
    if (!m_hWnd || !tool)
        return;
    // The message takes no buffer size; the tooltip's limit is 1024.
    wchar_t buffer[1024] = {};
    TTTOOLINFOW info = ToolOf(this, tool);
    info.lpszText = buffer;
    ::SendMessageW(m_hWnd, TTM_GETTEXTW, sizeof(buffer) / sizeof(buffer[0]), reinterpret_cast<LPARAM>(&info));
    text = buffer;
}
