#pragma once
// Message maps: a window class lists the messages it handles between
// BEGIN_MESSAGE_MAP and END_MESSAGE_MAP, each with a handler of the usual
// shape (ON_WM_PAINT calls `void OnPaint()`, ON_MESSAGE calls
// `LRESULT Handler(WPARAM, LPARAM)`, ...). A message no class of the chain
// lists gets the window's previous (default) processing.
//
// Each entry carries a small function that unpacks the message and calls the
// handler on the class named in BEGIN_MESSAGE_MAP, so a handler's signature
// is checked by the compiler where the entry is written.

#include <windows.h>

class CWnd;

// Reflected messages: a parent hands WM_DRAWITEM and WM_CTLCOLOR* back to the
// child they concern, which finds them under this offset in its own map.
constexpr UINT WM_REFLECT_BASE = 0xBC00;
// The single message id under which every WM_CTLCOLORxxx is listed.
#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019
#endif

using AFX_PMSG_INVOKE = LRESULT (*)(CWnd* wnd, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // 0 ends the table
    UINT nCode;     // WM_COMMAND / WM_NOTIFY notification code
    UINT nID;       // first control id of a WM_COMMAND / WM_NOTIFY entry
    UINT nLastID;   // last control id
    AFX_PMSG_INVOKE pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();  // null for the root class
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define afx_msg

#define DECLARE_MESSAGE_MAP()                                                                                          \
protected:                                                                                                             \
    static const AFX_MSGMAP* GetThisMessageMap();                                                                      \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                                                \
        return GetThisMessageMap();                                                                                    \
    }                                                                                                                  \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                                                  \
        using ThisClass = theClass;                                                                                    \
        using TheBaseClass = baseClass;                                                                                \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                                                              \
    { 0, 0, 0, 0, nullptr }                                                                                            \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, entries};                                  \
    return &messageMap;                                                                                                \
    }

// The handler's object. Entries are only ever dispatched to windows of the
// class (or a class derived from it) whose map holds them.
#define AFX_THIS static_cast<ThisClass*>(w)
#define AFX_ENTRY(message, body)                                                                                       \
    {message, 0, 0, 0, [](CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT {                                                  \
         (void)w;                                                                                                      \
         (void)wp;                                                                                                     \
         (void)lp;                                                                                                     \
         body                                                                                                          \
     }},
#define AFX_POINT_OF(lp) CPoint(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)))

// Any message: LRESULT Handler(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) AFX_ENTRY(message, return (AFX_THIS->*memberFxn)(wp, lp);)

// WM_COMMAND from a menu, accelerator or control: void Handler().
#define ON_COMMAND(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_CONTROL(code, id, memberFxn)                                                                                \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id),                                \
     [](CWnd* w, WPARAM, LPARAM) -> LRESULT {                                                                          \
         (AFX_THIS->*memberFxn)();                                                                                     \
         return 0;                                                                                                     \
     }},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)

// Window messages with the usual handler names and signatures.
#define ON_WM_CREATE() AFX_ENTRY(WM_CREATE, return AFX_THIS->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lp));)
#define ON_WM_DESTROY() AFX_ENTRY(WM_DESTROY, AFX_THIS->OnDestroy(); return 0;)
#define ON_WM_NCDESTROY() AFX_ENTRY(WM_NCDESTROY, AFX_THIS->OnNcDestroy(); return 0;)
#define ON_WM_CLOSE() AFX_ENTRY(WM_CLOSE, AFX_THIS->OnClose(); return 0;)
#define ON_WM_PAINT() AFX_ENTRY(WM_PAINT, AFX_THIS->OnPaint(); return 0;)
#define ON_WM_ERASEBKGND()                                                                                             \
    AFX_ENTRY(WM_ERASEBKGND, CDC dc; dc.Attach(reinterpret_cast<HDC>(wp)); BOOL erased = AFX_THIS->OnEraseBkgnd(&dc);  \
              dc.Detach(); return erased;)
#define ON_WM_SIZE()                                                                                                   \
    AFX_ENTRY(WM_SIZE,                                                                                                 \
              AFX_THIS->OnSize(static_cast<UINT>(wp), static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))); \
              return 0;)
#define ON_WM_MOVE()                                                                                                   \
    AFX_ENTRY(WM_MOVE, AFX_THIS->OnMove(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))); return 0;)
#define ON_WM_SHOWWINDOW()                                                                                             \
    AFX_ENTRY(WM_SHOWWINDOW, AFX_THIS->OnShowWindow(static_cast<BOOL>(wp), static_cast<UINT>(lp)); return 0;)
#define ON_WM_TIMER() AFX_ENTRY(WM_TIMER, AFX_THIS->OnTimer(static_cast<UINT_PTR>(wp)); return 0;)
#define AFX_MOUSE_ENTRY(message, handler)                                                                              \
    AFX_ENTRY(message, AFX_THIS->handler(static_cast<UINT>(wp), AFX_POINT_OF(lp)); return 0;)
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MOUSELEAVE() AFX_ENTRY(WM_MOUSELEAVE, AFX_THIS->OnMouseLeave(); return 0;)
#define ON_WM_MOUSEWHEEL()                                                                                             \
    AFX_ENTRY(WM_MOUSEWHEEL,                                                                                           \
              return AFX_THIS->OnMouseWheel(LOWORD(wp), static_cast<short>(HIWORD(wp)), AFX_POINT_OF(lp));)
#define ON_WM_SETCURSOR()                                                                                              \
    AFX_ENTRY(WM_SETCURSOR,                                                                                            \
              return AFX_THIS->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wp)), LOWORD(lp), HIWORD(lp));)
#define ON_WM_CAPTURECHANGED()                                                                                         \
    AFX_ENTRY(WM_CAPTURECHANGED, AFX_THIS->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(lp))); return 0;)
#define ON_WM_GETDLGCODE() AFX_ENTRY(WM_GETDLGCODE, return AFX_THIS->OnGetDlgCode();)
#define AFX_KEY_ENTRY(message, handler)                                                                                \
    AFX_ENTRY(message, AFX_THIS->handler(static_cast<UINT>(wp), LOWORD(lp), HIWORD(lp)); return 0;)
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() AFX_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_SETFOCUS()                                                                                               \
    AFX_ENTRY(WM_SETFOCUS, AFX_THIS->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wp))); return 0;)
#define ON_WM_KILLFOCUS()                                                                                              \
    AFX_ENTRY(WM_KILLFOCUS, AFX_THIS->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wp))); return 0;)
#define ON_WM_DROPFILES() AFX_ENTRY(WM_DROPFILES, AFX_THIS->OnDropFiles(reinterpret_cast<HDROP>(wp)); return 0;)
#define ON_WM_DRAWITEM()                                                                                               \
    AFX_ENTRY(WM_DRAWITEM, AFX_THIS->OnDrawItem(static_cast<int>(wp), reinterpret_cast<LPDRAWITEMSTRUCT>(lp));         \
              return TRUE;)
// Every WM_CTLCOLORxxx, with nCtlColor its CTLCOLOR_xxx kind.
#define ON_WM_CTLCOLOR()                                                                                               \
    AFX_ENTRY(WM_CTLCOLOR, CDC dc; dc.Attach(reinterpret_cast<HDC>(wp));                                               \
              HBRUSH brush = AFX_THIS->OnCtlColor(&dc, CWnd::FromHandle(reinterpret_cast<HWND>(lp)),                   \
                                                  AFX_THIS->GetCurrentMessage()->message - WM_CTLCOLORMSGBOX);         \
              dc.Detach(); return reinterpret_cast<LRESULT>(brush);)
// WM_CTLCOLORxxx handed back by the parent: HBRUSH CtlColor(CDC*, UINT);
// a null brush leaves the parent's own answer.
#define ON_WM_CTLCOLOR_REFLECT()                                                                                       \
    AFX_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOR, CDC dc; dc.Attach(reinterpret_cast<HDC>(wp));                             \
              HBRUSH brush = AFX_THIS->CtlColor(&dc, static_cast<UINT>(lp)); dc.Detach();                              \
              return reinterpret_cast<LRESULT>(brush);)
