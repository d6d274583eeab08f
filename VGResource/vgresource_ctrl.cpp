#include "vgresource_ctrl.h"

#include "VGResource_h.h"
#include "resource.h"
#include "temporary_player.h"
#include "vgresource_prop_page.h"

#include "mfc/module.h"
#include "mfc/oleregistry.h"
#include "player/control_type_library.h"
#include "player/log_thread.h"
#include "player/player_settings.h"

namespace {

constexpr wchar_t kProgId[] = L"VGRESOURCE.VGResourceCtrl.1";
constexpr DWORD kControlVersion = 0x00010000;  // 1.0
constexpr WORD kTypeLibMajor = 1, kTypeLibMinor = 0;
// OLEMISC_ACTIVATEWHENVISIBLE | SETCLIENTSITEFIRST | INSIDEOUT |
// CANTLINKINSIDE | RECOMPOSEONRESIZE
constexpr DWORD kMiscStatus = 0x20191;
// Reflected WM_COMMAND (OCM__BASE + WM_COMMAND).
constexpr UINT kReflectedCommand = WM_USER + 0x1c00 + WM_COMMAND;

IUnknown* CreateControl() {
    return static_cast<IDispatch*>(new CVGResourceCtrl);
}

}  // namespace

CVGResourceCtrl::CVGResourceCtrlFactory::CVGResourceCtrlFactory()
    : COleObjectFactory(CLSID_VGResource, &CreateControl, kProgId) {}

BOOL CVGResourceCtrl::CVGResourceCtrlFactory::UpdateRegistry(BOOL bRegister) {
    if (!bRegister)
        return AfxOleUnregisterClass(GetClassID(), GetProgID());
    return AfxOleRegisterControlClass(AfxGetInstanceHandle(), GetClassID(), GetProgID(), IDS_VGRESOURCE, IDB_VGRESOURCE,
                                      afxRegApartmentThreading, kMiscStatus, LIBID_VGResourceLib, kTypeLibMajor,
                                      kTypeLibMinor);
}

CVGResourceCtrl::CVGResourceCtrl() {
    InitializeIIDs(&DIID__DVGResource, &DIID__DVGResourceEvents);
    StartControlLog("VGResource");
    RunTemporaryMpeg4Player();
}

CVGResourceCtrl::~CVGResourceCtrl() = default;

void CVGResourceCtrl::OnCookieChanged() {
    SetModifiedFlag(TRUE);
}

void CVGResourceCtrl::SetVideoOutMode(unsigned short voutMode) {
    // Without the user's settings folder there is no marker to write or
    // remove: the bare name would be "\opengl" at the root of the current
    // drive, which no player reads.
    if (g_szSettingsFolder[0] == L'\0')
        return;
    wchar_t path[kSettingsPathChars];
    wsprintfW(path, L"%s\\%S", g_szSettingsFolder, "opengl");
    if (voutMode == 1) {
        // No access is needed to leave an empty marker; an existing one is emptied.
        HANDLE marker = CreateFileW(path, 0, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (marker != INVALID_HANDLE_VALUE)
            CloseHandle(marker);
    } else {
        DeleteFileW(path);
    }
}

unsigned short CVGResourceCtrl::GetVideoOutMode() {
    return g_bOpenGL ? 1 : 0;
}

STDMETHODIMP CVGResourceCtrl::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_VGResource;
    return S_OK;
}

HRESULT CVGResourceCtrl::GetTypeLib(LCID lcid, ITypeLib** typeLib) {
    return LoadControlTypeLib(LIBID_VGResourceLib, kTypeLibMajor, kTypeLibMinor, lcid, typeLib);
}

const DispatchMapEntry* CVGResourceCtrl::GetDispatchMap(UINT* count) const {
    static const DispatchMapEntry entries[] = {
        DispStringProperty<&CVGResourceCtrl::m_Cookie, &CVGResourceCtrl::OnCookieChanged>(1),
        DispMethod<&CVGResourceCtrl::SetVideoOutMode>(2),
        DispMethod<&CVGResourceCtrl::GetVideoOutMode>(3),
    };
    *count = sizeof(entries) / sizeof(entries[0]);
    return entries;
}

void CVGResourceCtrl::DoPropExchange(CPropExchange* exchange) {
    ExchangeVersion(exchange, kControlVersion);
    COleControl::DoPropExchange(exchange);
}

void CVGResourceCtrl::OnDraw(CDC* dc, const CRect& bounds, const CRect&) {
    if (dc)
        DoSuperclassPaint(dc, bounds);
}

BOOL CVGResourceCtrl::PreCreateWindow(CREATESTRUCTW& cs) {
    cs.lpszClass = L"STATIC";
    return COleControl::PreCreateWindow(cs);
}

DWORD CVGResourceCtrl::GetControlFlags() {
    return COleControl::GetControlFlags() | noFlickerActivate;
}

DWORD CVGResourceCtrl::GetMiscStatus() {
    return kMiscStatus;
}

UINT CVGResourceCtrl::GetUserTypeNameID() {
    return IDS_VGRESOURCE;
}

const CLSID* CVGResourceCtrl::GetPropPageIDs(ULONG& count) {
    count = 1;
    return &CLSID_VGResourcePropPage;
}

BEGIN_MESSAGE_MAP(CVGResourceCtrl, COleControl)
    ON_MESSAGE(kReflectedCommand, &CVGResourceCtrl::OnOcmCommand)
END_MESSAGE_MAP()

LRESULT CVGResourceCtrl::OnOcmCommand(WPARAM, LPARAM) {
    return 0;
}
