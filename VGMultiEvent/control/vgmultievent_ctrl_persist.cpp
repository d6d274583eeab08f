// The control's persisted properties: the page's object parameters give the
// view size and version to the dialog before its window is made.

#include "vgmultievent_ctrl.h"

#include "player/log_thread.h"

namespace {

constexpr DWORD kControlVersion = 0x00010000;  // 1.0
constexpr long kDefaultVersion = 1;

}  // namespace

void CVGMultiEventCtrl::DoPropExchange(CPropExchange* exchange) {
    ExchangeVersion(exchange, kControlVersion);
    COleControl::DoPropExchange(exchange);

    // A missing "ViewWidth" or "ViewHeight" leaves the dialog's value as it is.
    long width = m_pMainDialog ? m_pMainDialog->ViewWidth() : 0;
    long height = m_pMainDialog ? m_pMainDialog->ViewHeight() : 0;
    long version = m_pMainDialog ? m_pMainDialog->Version() : kDefaultVersion;
    PX_Long(exchange, L"ViewWidth", width);
    DebugLog(L"[CMainDialog] Set view width: %d.", static_cast<int>(width));
    PX_Long(exchange, L"ViewHeight", height);
    DebugLog(L"[CMainDialog] Set view height: %d.", static_cast<int>(height));
    PX_Long(exchange, L"Version", version, kDefaultVersion);
    DebugLog(L"[CMainDialog] Set version: %d.", static_cast<int>(version));
    if (m_pMainDialog && exchange->IsLoading()) {
        m_pMainDialog->SetViewSize(static_cast<int>(width), static_cast<int>(height));
        m_pMainDialog->SetVersion(static_cast<int>(version));
    }
}
