#pragma once
// How a window's messages reach its CWnd object: a window property holds the
// object, and the window procedure is replaced by the layer's router.

#include "mfc/wnd.h"

struct CWndRouting {
    // Sends the window's messages to wnd (m_hWnd set, PreSubclassWindow
    // called first).
    static void Begin(CWnd* wnd, HWND hWnd);
    // Gives the window its previous procedure back and forgets the object.
    static void End(CWnd* wnd);
    // The object of a routed window, or null.
    static CWnd* ObjectOf(HWND hWnd);
    // Makes the next window this thread creates route to wnd from its first
    // message; Stop undoes what Start did, whether or not it was used.
    static bool StartCreationHook(CWnd* wnd);
    static void StopCreationHook(bool installedHere);

    static LRESULT CALLBACK Router(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
};
