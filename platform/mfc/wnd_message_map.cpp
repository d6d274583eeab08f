/*
 * Dispatches a window's messages through message maps. WindowProc asks OnWndMsg, which walks the
 * class's map and then its base maps for a matching entry; if none matches, the message goes to
 * the previous window procedure or the system default. CWnd's own map takes WM_DRAWITEM and the
 * WM_CTLCOLOR family and first offers them to the child's object through OnChildNotify. The
 * message being routed is kept in m_currentMsg, so Default and ReflectLastMsg can replay it.
 */
#include "mfc/wnd.h"

#include "wnd_routing.h"

namespace {

bool IsCtlColor(UINT message) {
    // The WM_CTLCOLORxxx messages are consecutive, so one range test finds them all, and maps list
    // them under the single WM_CTLCOLOR.
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

// The entry of a map that handles the message, or null.
const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP_ENTRY* entry, UINT message, UINT code, UINT id) {
    // A zero nMessage ends the entries. For WM_COMMAND and WM_NOTIFY the code must also match and
    // the id must lie in nID..nLastID, so one entry can cover a range of controls.
    for (; entry->nMessage; ++entry) {
        if (entry->nMessage != message)
            continue;
        if (message != WM_COMMAND && message != WM_NOTIFY)
            return entry;
        if (entry->nCode == code && id >= entry->nID && id <= entry->nLastID)
            return entry;
    }
    return nullptr;
}

}  // namespace

// CWnd's own map: a parent answers its children's drawing and colour
// questions by handing them to the child's object first.
const AFX_MSGMAP* CWnd::GetMessageMap() const {
    return GetThisMessageMap();
}

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    using ThisClass = CWnd;
    static const AFX_MSGMAP_ENTRY entries[] = {ON_WM_DRAWITEM() ON_WM_CTLCOLOR(){0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP messageMap = {nullptr, entries};
    return &messageMap;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    UINT listedAs = IsCtlColor(message) ? WM_CTLCOLOR : message;
    UINT code = 0;
    UINT id = 0;
    if (message == WM_COMMAND) {
        code = HIWORD(wParam);
        id = LOWORD(wParam);
    } else if (message == WM_NOTIFY && lParam) {
        auto* header = reinterpret_cast<const NMHDR*>(lParam);
        code = header->code;
        id = static_cast<UINT>(header->idFrom);
    }
    // The most derived map is searched first, so its entry wins over a base entry for the same
    // message.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        if (const AFX_MSGMAP_ENTRY* entry = FindEntry(map->lpEntries, listedAs, code, id)) {
            *result = entry->pfn(this, wParam, lParam);
            return TRUE;
        }
    }
    return FALSE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper)
        return CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    return DefWindowProc(m_currentMsg.message, m_currentMsg.wParam, m_currentMsg.lParam);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
    if (!IsCtlColor(message))
        return FALSE;
    // The reflected entry gets the context and the CTLCOLOR_xxx kind.
    UINT ctlColor = message - WM_CTLCOLORMSGBOX;
    LRESULT brush = 0;
    // A handler that returns a null brush counts as unhandled, so the parent goes on to colour the
    // child itself.
    if (!OnWndMsg(WM_REFLECT_BASE + WM_CTLCOLOR, wParam, ctlColor, &brush) || !brush)
        return FALSE;
    *result = brush;
    return TRUE;
}

BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result) {
    CWnd* wnd = CWndRouting::ObjectOf(child);
    return wnd && wnd->OnChildNotify(m_currentMsg.message, m_currentMsg.wParam, m_currentMsg.lParam, result);
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT item) {
    LRESULT result = 0;
    // Menu items have no child window to reflect to, so they go straight to Default.
    if (item && item->CtlType != ODT_MENU && ReflectLastMsg(item->hwndItem, &result))
        return;
    Default();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* wnd, UINT) {
    LRESULT result = 0;
    if (wnd && ReflectLastMsg(wnd->m_hWnd, &result))
        return reinterpret_cast<HBRUSH>(result);
    return reinterpret_cast<HBRUSH>(Default());
}
