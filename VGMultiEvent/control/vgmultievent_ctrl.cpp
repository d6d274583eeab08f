#include "vgmultievent_ctrl.h"

#include "VGMultiEvent_h.h"
#include "resource.h"
#include "vgmultievent_prop_page.h"

#include "mfc/module.h"
#include "mfc/oleregistry.h"
#include "player/control_type_library.h"

#include <new>

namespace {

constexpr wchar_t kProgId[] = L"VGMULTIEVENT.VGMultiEventCtrl.1";
constexpr WORD kTypeLibMajor = 1, kTypeLibMinor = 0;
// OLEMISC_ACTIVATEWHENVISIBLE | SETCLIENTSITEFIRST | INSIDEOUT |
// CANTLINKINSIDE | RECOMPOSEONRESIZE
constexpr DWORD kMiscStatus = 0x20191;
// Reflected WM_COMMAND (OCM__BASE + WM_COMMAND).
constexpr UINT kReflectedCommand = WM_USER + 0x1c00 + WM_COMMAND;
// The control's events (DISPIDs of _DVGMultiEventEvents).
constexpr DISPID kEventNextEventInfo = 1;
constexpr DISPID kEventSearchEvent = 2;
constexpr DISPID kEventPlayerStoped = 3;

IUnknown* CreateControl() {
    return static_cast<IDispatch*>(new CVGMultiEventCtrl);
}

}  // namespace

CVGMultiEventCtrl::CVGMultiEventCtrlFactory::CVGMultiEventCtrlFactory()
    : COleObjectFactory(CLSID_VGMultiEvent, &CreateControl, kProgId) {}

BOOL CVGMultiEventCtrl::CVGMultiEventCtrlFactory::UpdateRegistry(BOOL bRegister) {
    if (!bRegister)
        return AfxOleUnregisterClass(GetClassID(), GetProgID());
    return AfxOleRegisterControlClass(AfxGetInstanceHandle(), GetClassID(), GetProgID(), IDS_VGMULTIEVENT,
                                      IDB_VGMULTIEVENT, afxRegApartmentThreading, kMiscStatus, LIBID_VGMultiEventLib,
                                      kTypeLibMajor, kTypeLibMinor);
}

CVGMultiEventCtrl::CVGMultiEventCtrl() {
    InitializeIIDs(&DIID__DVGMultiEvent, &DIID__DVGMultiEventEvents);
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

STDMETHODIMP CVGMultiEventCtrl::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_VGMultiEvent;
    return S_OK;
}

HRESULT CVGMultiEventCtrl::GetTypeLib(LCID lcid, ITypeLib** typeLib) {
    return LoadControlTypeLib(LIBID_VGMultiEventLib, kTypeLibMajor, kTypeLibMinor, lcid, typeLib);
}

void CVGMultiEventCtrl::OnDraw(CDC* dc, const CRect& bounds, const CRect&) {
    if (dc)
        DoSuperclassPaint(dc, bounds);
}

BOOL CVGMultiEventCtrl::PreCreateWindow(CREATESTRUCTW& cs) {
    cs.lpszClass = L"STATIC";
    return COleControl::PreCreateWindow(cs);
}

DWORD CVGMultiEventCtrl::GetControlFlags() {
    return COleControl::GetControlFlags() | noFlickerActivate;
}

DWORD CVGMultiEventCtrl::GetMiscStatus() {
    return kMiscStatus;
}

UINT CVGMultiEventCtrl::GetUserTypeNameID() {
    return IDS_VGMULTIEVENT;
}

const CLSID* CVGMultiEventCtrl::GetPropPageIDs(ULONG& count) {
    count = 1;
    return &CLSID_VGMultiEventPropPage;
}

BEGIN_MESSAGE_MAP(CVGMultiEventCtrl, COleControl)
    ON_WM_CREATE()
    ON_MESSAGE(kReflectedCommand, &CVGMultiEventCtrl::OnOcmCommand)
END_MESSAGE_MAP()

int CVGMultiEventCtrl::OnCreate(LPCREATESTRUCT create) {
    if (COleControl::OnCreate(create) == -1)
        return -1;
    if (m_pMainDialog)
        m_pMainDialog->Create(IDD_MAIN_DIALOG, this);
    return 0;
}

LRESULT CVGMultiEventCtrl::OnOcmCommand(WPARAM, LPARAM) {
    return 0;
}
