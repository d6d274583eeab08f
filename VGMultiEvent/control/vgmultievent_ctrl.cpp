/*
 * Builds the control around a main dialog that it owns. The constructor makes the dialog object,
 * OnCreate gives it a window as a child of the control's window, and the three Fire methods turn
 * the dialog's callbacks into the control's events by DISPID.
 */
#include "vgmultievent_ctrl.h"

#include "VGMultiEvent_h.h"

#include <new>

namespace {

// The control's events (DISPIDs of _DVGMultiEventEvents).
constexpr DISPID kEventNextEventInfo = 1;
constexpr DISPID kEventSearchEvent = 2;
constexpr DISPID kEventPlayerStoped = 3;

}  // namespace

CVGMultiEventCtrl::CVGMultiEventCtrl() : CControlShell(kModuleControl) {
    InitializeIIDs(&DIID__DVGMultiEvent, &DIID__DVGMultiEventEvents);
    // With nothrow, a failed allocation leaves m_pMainDialog null, and every member that uses it
    // checks for that.
    m_pMainDialog = new (std::nothrow) CMainDialog(this);
}

CVGMultiEventCtrl::~CVGMultiEventCtrl() {
    delete m_pMainDialog;
}

void CVGMultiEventCtrl::FireSearchEvent() {
    FireEvent(kEventSearchEvent);
}

void CVGMultiEventCtrl::FireNextEventInfo() {
    FireEvent(kEventNextEventInfo);
}

void CVGMultiEventCtrl::FirePlayerStoped() {
    FireEvent(kEventPlayerStoped);
}

BEGIN_MESSAGE_MAP(CVGMultiEventCtrl, CControlShell)
    ON_WM_CREATE()
END_MESSAGE_MAP()

int CVGMultiEventCtrl::OnCreate(LPCREATESTRUCT create) {
    // A -1 from the base stops the window from being made, so the dialog's window is only made
    // once the control's window exists.
    if (CControlShell::OnCreate(create) == -1)
        return -1;
    if (m_pMainDialog)
        m_pMainDialog->Create(IDD_MAIN_DIALOG, this);
    return 0;
}
