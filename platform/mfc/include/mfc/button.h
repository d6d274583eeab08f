#pragma once
// CButton: a window of the system's "BUTTON" class whose messages come to
// the object. An owner-drawn one (BS_OWNERDRAW) draws in DrawItem, which its
// parent's WM_DRAWITEM reaches through reflection.

#include "mfc/wnd.h"

class CButton : public CWnd {
public:
    BOOL Create(const wchar_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CWnd::Create(L"BUTTON", text, style, rect, parent, id);
    }
    UINT GetState() const { return static_cast<UINT>(::SendMessageW(m_hWnd, BM_GETSTATE, 0, 0)); }
    UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }

    // Draws an owner-drawn button; the default draws nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
