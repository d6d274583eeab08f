#include "mfc/dialog.h"

#include "mfc/module.h"
#include "wnd_routing.h"

namespace {

// The dialog procedure under DefDlgProc: the object's message map has
// already seen every message, so nothing is left to do here but let the
// system give the focus to the first control.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

}  // namespace

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nTemplateId(templateId), m_pParentWnd(parent) {}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    if (m_hWnd)
        return FALSE;
    m_nTemplateId = templateId;
    m_pParentWnd = parent;
    HINSTANCE module = AfxGetInstanceHandle();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(templateId), MAKEINTRESOURCEW(5));  // RT_DIALOG
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    auto* dialogTemplate = loaded ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
    if (!dialogTemplate)
        return FALSE;

    bool installed = CWndRouting::StartCreationHook(this);
    HWND hWnd =
        CreateDialogIndirectParamW(module, dialogTemplate, parent ? parent->m_hWnd : nullptr, &PlainDialogProc, 0);
    CWndRouting::StopCreationHook(installed);
    if (!hWnd)
        return FALSE;
    TakeOwnership();
    return TRUE;
}
