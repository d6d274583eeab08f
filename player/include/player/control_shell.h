#pragma once
// What both player controls share around their own members: the COleControl
// overrides that are the same for both (a "STATIC" window that the static
// control paints, the misc status and control flags, the type library, the
// class and its one property page), the Cookie property, and the factories
// of the control and its page. A control names itself with a ControlIdentity
// and keeps only its own members; a control module also defines
// kModuleControl, the control its four exports serve (control_exports), and
// its static objects (ControlModuleObjects).
//
// Both modules number their resources alike: string 1 the control's type
// name, string 2 the page's, bitmap 1 the toolbox picture, dialog 200 and
// string 200 the property page and its caption.

#include "mfc/cstring.h"
#include "mfc/olecontrol.h"
#include "mfc/oleobjectfactory.h"
#include "mfc/olepropertypage.h"

struct ControlIdentity {
    const CLSID& clsid;
    const wchar_t* progId;
    const GUID& libid;  // the type library, version 1.0
    const CLSID& pageClsid;
    const wchar_t* pageProgId;
};

// The control that the module's exports register and unregister.
extern const ControlIdentity kModuleControl;

class CControlShell : public COleControl {
public:
    // The page's text, kept whole; nothing reads it.
    CString m_Cookie;
    void OnCookieChanged();

    using COleControl::GetMiscStatus;
    STDMETHODIMP GetClassID(CLSID* clsid) override;

protected:
    explicit CControlShell(const ControlIdentity& identity);

    HRESULT GetTypeLib(LCID lcid, ITypeLib** typeLib) override;
    void OnDraw(CDC* dc, const CRect& bounds, const CRect& invalid) override;
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    BOOL IsSubclassedControl() override { return TRUE; }
    DWORD GetControlFlags() override;
    DWORD GetMiscStatus() override;
    UINT GetUserTypeNameID() override;
    const CLSID* GetPropPageIDs(ULONG& count) override;

    // A command its parent reflects back to the control: nothing to do.
    afx_msg LRESULT OnOcmCommand(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    const ControlIdentity& m_identity;
};

// A new control of class Control with one reference, for its factory.
template <class Control> IUnknown* NewControl() {
    return static_cast<IDispatch*>(new Control);
}

// The control's class factory: registers the control class (type name,
// toolbox bitmap, apartment threading, misc status, type library 1.0).
class CControlFactory : public COleObjectFactory {
public:
    CControlFactory(const ControlIdentity& identity, Creator create);
    BOOL UpdateRegistry(BOOL bRegister) override;

private:
    const ControlIdentity& m_identity;
};

// The property page of a control: dialog 200, caption string 200.
class CControlPropPage : public COlePropertyPage {
public:
    CControlPropPage();
};

// The property page's class factory.
class CControlPropPageFactory : public COleObjectFactory {
public:
    explicit CControlPropPageFactory(const ControlIdentity& identity);
    BOOL UpdateRegistry(BOOL bRegister) override;
};

// A control module's static objects, made in this order (application,
// control factory, page factory) and destroyed in the reverse one. App is
// the module's application class, Control the class of kModuleControl.
template <class App, class Control> struct ControlModuleObjects {
    App app;
    CControlFactory factory{kModuleControl, &NewControl<Control>};
    CControlPropPageFactory pageFactory{kModuleControl};
};
