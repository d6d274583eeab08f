#pragma once
// COleControl: an ActiveX control as a host embeds and scripts it. One C++
// object is the COM object (with every interface below) and, while it is
// active in place, its window: a child of the host's window, made through
// the host's in-place site.
//
// What a derived control supplies: its type library (GetTypeLib), its
// dispatch map, its CLSID (GetClassID), InitializeIIDs in its constructor,
// and the overrides it needs (DoPropExchange, OnDraw, PreCreateWindow,
// GetMiscStatus, GetUserTypeNameID, GetPropPageIDs, WindowProc).
//
// Not provided: licensing, windowless activation, data objects, aggregation.

#include "mfc/dc.h"
#include "mfc/dispatchmap.h"
#include "mfc/geometry.h"
#include "mfc/oleconnectionpoint.h"
#include "mfc/propexchange.h"
#include "mfc/wnd.h"

#include <ocidl.h>
#include <olectl.h>

class COleControl : public CWnd,
                    public IDispatch,
                    public IProvideClassInfo2,
                    public IConnectionPointContainer,
                    public IOleObject,
                    public IOleControl,
                    public IOleInPlaceObject,
                    public IOleInPlaceActiveObject,
                    public IViewObject2,
                    public IPersistPropertyBag,
                    public IPersistStreamInit,
                    public ISpecifyPropertyPages {
public:
    // Control flags (GetControlFlags).
    enum ControlFlags : DWORD {
        noFlickerActivate = 0x0008,  // ask the site whether activation needs a redraw
    };

    COleControl();
    ~COleControl() override;

    // The dispatch interface and event interface of the control's coclass,
    // both in its type library. Call from the constructor.
    void InitializeIIDs(const IID* dispatchIid, const IID* eventsIid);

    void SetModifiedFlag(BOOL modified = TRUE) { m_modified = modified != FALSE; }

    // Calls every connected event sink, without arguments. Events fired
    // while the host has frozen them (IOleControl::FreezeEvents) are dropped.
    void FireEvent(DISPID id);

    // Shows the control's property pages in the system's property frame.
    virtual void OnProperties();

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IDispatch: names and type information come from the registered type
    // library, calls go through the dispatch map.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** typeInfo) override;
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argError) override;

    // IProvideClassInfo2
    STDMETHODIMP GetClassInfo(ITypeInfo** typeInfo) override;
    STDMETHODIMP GetGUID(DWORD kind, GUID* guid) override;

    // IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** points) override;
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override;
    STDMETHODIMP GetClientSite(IOleClientSite** site) override;
    STDMETHODIMP SetHostNames(LPCOLESTR container, LPCOLESTR object) override;
    STDMETHODIMP Close(DWORD saveOption) override;
    STDMETHODIMP SetMoniker(DWORD which, IMoniker* moniker) override;
    STDMETHODIMP GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
    STDMETHODIMP InitFromData(IDataObject* data, BOOL creation, DWORD reserved) override;
    STDMETHODIMP GetClipboardData(DWORD reserved, IDataObject** data) override;
    STDMETHODIMP DoVerb(LONG verb, LPMSG msg, IOleClientSite* site, LONG index, HWND parent, LPCRECT position) override;
    STDMETHODIMP EnumVerbs(IEnumOLEVERB** verbs) override;
    STDMETHODIMP Update() override;
    STDMETHODIMP IsUpToDate() override;
    STDMETHODIMP GetUserClassID(CLSID* clsid) override;
    STDMETHODIMP GetUserType(DWORD form, LPOLESTR* userType) override;
    STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override;
    STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override;
    STDMETHODIMP Advise(IAdviseSink* sink, DWORD* connection) override;
    STDMETHODIMP Unadvise(DWORD connection) override;
    STDMETHODIMP EnumAdvise(IEnumSTATDATA** advise) override;
    STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override;
    STDMETHODIMP SetColorScheme(LOGPALETTE* palette) override;

    // IOleControl
    STDMETHODIMP GetControlInfo(CONTROLINFO* info) override;
    STDMETHODIMP OnMnemonic(MSG* msg) override;
    STDMETHODIMP OnAmbientPropertyChange(DISPID id) override;
    STDMETHODIMP FreezeEvents(BOOL freeze) override;

    // IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject
    STDMETHODIMP GetWindow(HWND* window) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL enterMode) override;
    STDMETHODIMP InPlaceDeactivate() override;
    STDMETHODIMP UIDeactivate() override;
    STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override;
    STDMETHODIMP ReactivateAndUndo() override;
    STDMETHODIMP TranslateAccelerator(LPMSG msg) override;
    STDMETHODIMP OnFrameWindowActivate(BOOL activate) override;
    STDMETHODIMP OnDocWindowActivate(BOOL activate) override;
    STDMETHODIMP ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow) override;
    STDMETHODIMP EnableModeless(BOOL enable) override;

    // IViewObject2
    STDMETHODIMP Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device, HDC targetDc, HDC drawDc,
                      LPCRECTL bounds, LPCRECTL windowBounds, BOOL(STDMETHODCALLTYPE* keepDrawing)(ULONG_PTR),
                      ULONG_PTR keepDrawingArg) override;
    STDMETHODIMP GetColorSet(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device, HDC targetDc,
                             LOGPALETTE** colors) override;
    STDMETHODIMP Freeze(DWORD aspect, LONG index, void* aspectInfo, DWORD* freezeId) override;
    STDMETHODIMP Unfreeze(DWORD freezeId) override;
    STDMETHODIMP SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
    STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
    STDMETHODIMP GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, LPSIZEL size) override;

    // IPersist (the control's CLSID), IPersistPropertyBag, IPersistStreamInit.
    // InitNew of both resets the control (OnResetState).
    STDMETHODIMP GetClassID(CLSID* clsid) override = 0;
    STDMETHODIMP InitNew() override;
    STDMETHODIMP Load(IPropertyBag* bag, IErrorLog* errorLog) override;
    STDMETHODIMP Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override;
    STDMETHODIMP IsDirty() override;
    STDMETHODIMP Load(LPSTREAM stream) override;
    STDMETHODIMP Save(LPSTREAM stream, BOOL clearDirty) override;
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;

    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pages) override;

protected:
    // The control's type library, with one reference for the caller.
    virtual HRESULT GetTypeLib(LCID lcid, ITypeLib** typeLib) = 0;
    virtual const DispatchMapEntry* GetDispatchMap(UINT* count) const = 0;

    // Persistence. The base exchanges the extent ("_ExtentX", "_ExtentY",
    // HIMETRIC); a derived control first exchanges its version, then calls
    // the base, then its own properties.
    virtual void DoPropExchange(CPropExchange* exchange);
    // Exchanges the version as "_Version".
    BOOL ExchangeVersion(CPropExchange* exchange, DWORD defaultVersion, BOOL convert = TRUE);
    // A new control's state: every property at its default.
    virtual void OnResetState();

    // Painting into dc within bounds (for the window and for IViewObject::Draw).
    virtual void OnDraw(CDC* dc, const CRect& bounds, const CRect& invalid) {}
    // The window's own class (the one it superclasses) paints into dc.
    void DoSuperclassPaint(CDC* dc, const CRect& bounds);

    // Window creation: cs.lpszClass names the system class the control
    // window is made of when IsSubclassedControl is TRUE; its messages go
    // through the control's message map, the rest to that class.
    virtual BOOL PreCreateWindow(CREATESTRUCTW& cs) { return TRUE; }
    virtual BOOL IsSubclassedControl() { return FALSE; }
    virtual DWORD GetControlFlags() { return 0; }
    // WM_PAINT draws through OnDraw; the rest goes to the message maps.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    virtual DWORD GetMiscStatus() { return 0; }
    // String resource with the control's user type name.
    virtual UINT GetUserTypeNameID() = 0;
    // The property pages' CLSIDs.
    virtual const CLSID* GetPropPageIDs(ULONG& count) {
        count = 0;
        return nullptr;
    }

private:
    HRESULT EnsureTypeInfo(ITypeInfo** typeInfo);
    HRESULT InPlaceActivate(LONG verb);
    BOOL CreateControlWindow(HWND parent, const RECT& position);
    void ReleaseInPlaceSite();

    LONG m_refs = 1;
    const IID* m_dispatchIid = &IID_NULL;
    const IID* m_eventsIid = &IID_NULL;
    ITypeInfo* m_typeInfo = nullptr;
    COleConnectionPoint m_eventPoint;
    LONG m_freezeCount = 0;
    bool m_modified = false;
    SIZEL m_extent;

    IOleClientSite* m_clientSite = nullptr;
    IOleAdviseHolder* m_adviseHolder = nullptr;
    IAdviseSink* m_viewSink = nullptr;
    DWORD m_viewAspects = 0;
    DWORD m_viewFlags = 0;
    IOleInPlaceSite* m_inPlaceSite = nullptr;
    IOleInPlaceFrame* m_frame = nullptr;
    IOleInPlaceUIWindow* m_uiWindow = nullptr;
    bool m_uiActive = false;
};
