#pragma once
// CStatic: a window of the system's "STATIC" class whose messages come to
// the object. An owner-drawn one (SS_OWNERDRAW) draws in DrawItem, which its
// parent's WM_DRAWITEM reaches through reflection.

#include "mfc/wnd.h"

class CStatic : public CWnd {
public:
    BOOL Create(const wchar_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF) {
        return CWnd::Create(L"STATIC", text, style, rect, parent, id);
    }

    // Draws an owner-drawn static; the default draws nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
