/*
 * Implements the COleControl overrides shared by both controls: a subclassed STATIC window painted
 * by its superclass, the identity's class, type library 1.0 and one property page, and the
 * modified flag when the cookie changes. CControlFactory and CControlPropPageFactory register or
 * remove the control and page classes under the identity's ids and the resource numbers fixed
 * here. The shell and the control factory keep the identity by reference, so it must outlive them.
 */
#include "player/control_shell.h"

#include "player/control_type_library.h"

#include "mfc/module.h"
#include "mfc/oleregistry.h"

namespace {

constexpr WORD kTypeLibMajor = 1, kTypeLibMinor = 0;
// OLEMISC_ACTIVATEWHENVISIBLE | SETCLIENTSITEFIRST | INSIDEOUT |
// CANTLINKINSIDE | RECOMPOSEONRESIZE
constexpr DWORD kMiscStatus = 0x20191;
// Reflected WM_COMMAND (OCM__BASE + WM_COMMAND).
constexpr UINT kReflectedCommand = WM_USER + 0x1c00 + WM_COMMAND;
// The resources both modules number alike.
constexpr UINT kTypeNameString = 1, kPageTypeNameString = 2, kToolboxBitmap = 1;
constexpr UINT kPageDialog = 200, kPageCaptionString = 200;

// Creator handed to the page factory; every page uses the same dialog and caption resources.
IUnknown* CreatePage() {
    return new CControlPropPage;
}

}  // namespace

CControlShell::CControlShell(const ControlIdentity& identity) : m_identity(identity) {}

void CControlShell::OnCookieChanged() {
    SetModifiedFlag(TRUE);
}

STDMETHODIMP CControlShell::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = m_identity.clsid;
    return S_OK;
}

HRESULT CControlShell::GetTypeLib(LCID lcid, ITypeLib** typeLib) {
    // The version is fixed at 1.0, the same one CControlFactory registers.
    return LoadControlTypeLib(m_identity.libid, kTypeLibMajor, kTypeLibMinor, lcid, typeLib);
}

void CControlShell::OnDraw(CDC* dc, const CRect& bounds, const CRect&) {
    // Without a device context nothing is painted; the superclass paints into the given bounds.
    if (dc)
        DoSuperclassPaint(dc, bounds);
}

BOOL CControlShell::PreCreateWindow(CREATESTRUCTW& cs) {
    // Makes the window a STATIC control, which IsSubclassedControl and DoSuperclassPaint in OnDraw
    // rely on.
    cs.lpszClass = L"STATIC";
    return COleControl::PreCreateWindow(cs);
}

DWORD CControlShell::GetControlFlags() {
    // Adds noFlickerActivate to whatever flags COleControl reports.
    return COleControl::GetControlFlags() | noFlickerActivate;
}

DWORD CControlShell::GetMiscStatus() {
    return kMiscStatus;
}

UINT CControlShell::GetUserTypeNameID() {
    return kTypeNameString;
}

const CLSID* CControlShell::GetPropPageIDs(ULONG& count) {
    // Exactly one page, so the returned pointer addresses the identity's single page class.
    count = 1;
    return &m_identity.pageClsid;
}

BEGIN_MESSAGE_MAP(CControlShell, COleControl)
    ON_MESSAGE(kReflectedCommand, &CControlShell::OnOcmCommand)
END_MESSAGE_MAP()

LRESULT CControlShell::OnOcmCommand(WPARAM, LPARAM) {
    // A reflected command is accepted and ignored.
    return 0;
}

CControlFactory::CControlFactory(const ControlIdentity& identity, Creator create)
    : COleObjectFactory(identity.clsid, create, identity.progId), m_identity(identity) {}

BOOL CControlFactory::UpdateRegistry(BOOL bRegister) {
    // Unregistering removes the class and its ProgID only; the type library is removed by
    // UnregisterSafeControlServer.
    if (!bRegister)
        return AfxOleUnregisterClass(GetClassID(), GetProgID());
    return AfxOleRegisterControlClass(AfxGetInstanceHandle(), GetClassID(), GetProgID(), kTypeNameString,
                                      kToolboxBitmap, afxRegApartmentThreading, kMiscStatus, m_identity.libid,
                                      kTypeLibMajor, kTypeLibMinor);
}

CControlPropPage::CControlPropPage() : COlePropertyPage(kPageDialog, kPageCaptionString) {}

CControlPropPageFactory::CControlPropPageFactory(const ControlIdentity& identity)
    : COleObjectFactory(identity.pageClsid, &CreatePage, identity.pageProgId) {}

BOOL CControlPropPageFactory::UpdateRegistry(BOOL bRegister) {
    if (!bRegister)
        return AfxOleUnregisterClass(GetClassID(), nullptr);
    // Registers the page class with type name string 2 and apartment threading; the page's ProgID
    // is not passed.
    return AfxOleRegisterPropertyPageClass(AfxGetInstanceHandle(), GetClassID(), kPageTypeNameString,
                                           afxRegApartmentThreading);
}
