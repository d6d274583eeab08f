#pragma once
// CToolTipCtrl: the common controls' tooltip window, with tools named by
// their windows.

#include "mfc/cstring.h"
#include "mfc/wnd.h"

#include <commctrl.h>

class CToolTipCtrl : public CWnd {
public:
    BOOL Create(CWnd* parent, DWORD style = 0);
    // Registers a window as a tool, its text given now or later.
    BOOL AddTool(CWnd* tool, const wchar_t* text = LPSTR_TEXTCALLBACKW);
    void UpdateTipText(const wchar_t* text, CWnd* tool);
    // The tool's current text; empty when the window is no tool.
    void GetText(CString& text, CWnd* tool) const;
    // Hands a mouse message of a tool to the tooltip.
    void RelayEvent(MSG* msg) { ::SendMessageW(m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
    int GetToolCount() const { return static_cast<int>(::SendMessageW(m_hWnd, TTM_GETTOOLCOUNT, 0, 0)); }
};
