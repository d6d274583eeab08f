#pragma once
// CVGResourceCtrl: the video-output control. A page sets and reads which
// video output the MPEG-4 players render with; the choice is the "opengl"
// marker file in the settings folder, read by every player control when it
// starts.

#include "mfc/cstring.h"
#include "mfc/olecontrol.h"
#include "mfc/oleobjectfactory.h"

class CVGResourceCtrl : public COleControl {
public:
    CVGResourceCtrl();
    ~CVGResourceCtrl() override;

    class CVGResourceCtrlFactory : public COleObjectFactory {
    public:
        CVGResourceCtrlFactory();
        BOOL UpdateRegistry(BOOL bRegister) override;
    };
    static CVGResourceCtrlFactory factory;

    // Dispatch members.
    CString m_Cookie;
    void OnCookieChanged();
    // 1 writes the (empty) marker, any other value removes it.
    void SetVideoOutMode(unsigned short voutMode);
    // The marker as the newest construction of this control in the module
    // read it: 1 for OpenGL, 0 for Direct3D.
    unsigned short GetVideoOutMode();

    using COleControl::GetMiscStatus;
    STDMETHODIMP GetClassID(CLSID* clsid) override;

protected:
    HRESULT GetTypeLib(LCID lcid, ITypeLib** typeLib) override;
    const DispatchMapEntry* GetDispatchMap(UINT* count) const override;
    void DoPropExchange(CPropExchange* exchange) override;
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
};
