#pragma once
// CDialog: a modeless dialog window made from a dialog template resource of
// the module (DIALOG or DIALOGEX). Like a CWnd made with CreateEx, its
// messages reach the object from the very first one, so a derived class
// sees its own WM_CREATE; what its map does not list goes to the system's
// dialog processing (DefDlgProc).

#include "mfc/wnd.h"

class CDialog : public CWnd {
public:
    // templateId is kept for Create; no window exists yet.
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);

    // Makes the dialog from the template (a child of parent when the
    // template's style has WS_CHILD). False when the template is missing or
    // the window could not be made, for example because WM_CREATE answered -1.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL Create() { return Create(m_nTemplateId, m_pParentWnd); }

private:
    UINT m_nTemplateId;
    CWnd* m_pParentWnd;
};
