/*
 * The COM side of COleControl: one reference-counted object that answers for dispatch, class info,
 * connection points, OLE object, in-place, view, persistence and property pages through
 * QueryInterface casts. Each control holds a module lock from construction to destruction, so the
 * host cannot unload the DLL while the control exists. Events leave through the member connection
 * point m_eventPoint, whose IID InitializeIIDs sets; GetGUID and FindConnectionPoint answer with
 * the same IID. Property pages come from GetPropPageIDs, which serves both GetPages and
 * OnProperties.
 */
#include "mfc/olecontrol.h"

#include "mfc/module.h"
#include "mfc/olecontrolmodule.h"
#include "mfc/oleenumconnectionpoints.h"

#include <string>

namespace {

// 100 × 50 pixels at 96 dots per inch, in HIMETRIC (0.01 mm).
constexpr LONG kDefaultExtentX = 100 * 2540 / 96;
// The results are truncated by integer division: 254000 / 96 gives 2645, and 127000 / 96 gives
// 1322.
constexpr LONG kDefaultExtentY = 50 * 2540 / 96;

}  // namespace

// The event point starts with IID_NULL until InitializeIIDs names the events interface; its
// references count on this control.
COleControl::COleControl()
    : m_eventPoint(static_cast<IConnectionPointContainer*>(this), &IID_NULL), m_extent{kDefaultExtentX,
                                                                                       kDefaultExtentY} {
    AfxOleLockApp();
}

COleControl::~COleControl() {
    // Sinks are released first, while the rest of the control is still intact.
    m_eventPoint.UnadviseAll();
    ReleaseInPlaceSite();
    DestroyWindow();
    if (m_clientSite)
        m_clientSite->Release();
    if (m_adviseHolder)
        m_adviseHolder->Release();
    if (m_viewSink)
        m_viewSink->Release();
    if (m_typeInfo)
        m_typeInfo->Release();
    // This undoes the lock taken in the constructor and comes last, after every member release.
    AfxOleUnlockApp();
}

void COleControl::InitializeIIDs(const IID* dispatchIid, const IID* eventsIid) {
    m_dispatchIid = dispatchIid;
    m_eventsIid = eventsIid;
    m_eventPoint.SetEventIid(eventsIid);
}

void COleControl::FireEvent(DISPID id) {
    // While events are frozen, they are dropped rather than queued.
    if (m_freezeCount > 0)
        return;
    // A handler may release the host's last reference to the control.
    AddRef();
    m_eventPoint.FireEvent(id);
    Release();
}

void COleControl::OnProperties() {
    ULONG count = 0;
    const CLSID* pages = GetPropPageIDs(count);
    // Without pages no frame opens at all.
    if (count == 0)
        return;
    LPOLESTR caption = nullptr;
    // If GetUserType fails, caption stays null; the frame gets no caption, and CoTaskMemFree
    // accepts null.
    GetUserType(USERCLASSTYPE_SHORT, &caption);
    IUnknown* self = static_cast<IDispatch*>(this);
    // The frame is owned by the control window's parent, or by no window when the control has
    // none.
    HWND owner = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    OleCreatePropertyFrame(owner, 0, 0, caption, 1, &self, count, const_cast<CLSID*>(pages), LOCALE_USER_DEFAULT, 0,
                           nullptr);
    CoTaskMemFree(caption);
}

STDMETHODIMP COleControl::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // This dereferences m_dispatchIid, so InitializeIIDs must have set it before any query.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, *m_dispatchIid))
        *object = static_cast<IDispatch*>(this);
    else if (IsEqualIID(iid, IID_IProvideClassInfo) || IsEqualIID(iid, IID_IProvideClassInfo2))
        *object = static_cast<IProvideClassInfo2*>(this);
    else if (IsEqualIID(iid, IID_IConnectionPointContainer))
        *object = static_cast<IConnectionPointContainer*>(this);
    else if (IsEqualIID(iid, IID_IOleObject))
        *object = static_cast<IOleObject*>(this);
    else if (IsEqualIID(iid, IID_IOleControl))
        *object = static_cast<IOleControl*>(this);
    else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceObject))
        *object = static_cast<IOleInPlaceObject*>(this);
    else if (IsEqualIID(iid, IID_IOleInPlaceActiveObject))
        *object = static_cast<IOleInPlaceActiveObject*>(this);
    else if (IsEqualIID(iid, IID_IViewObject) || IsEqualIID(iid, IID_IViewObject2))
        *object = static_cast<IViewObject2*>(this);
    else if (IsEqualIID(iid, IID_IPersistPropertyBag))
        *object = static_cast<IPersistPropertyBag*>(this);
    else if (IsEqualIID(iid, IID_IPersist) || IsEqualIID(iid, IID_IPersistStreamInit))
        *object = static_cast<IPersistStreamInit*>(this);
    else if (IsEqualIID(iid, IID_ISpecifyPropertyPages))
        *object = static_cast<ISpecifyPropertyPages*>(this);
    if (!*object)
        return E_NOINTERFACE;
    // Every interface handed out shares the single count m_refs.
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) COleControl::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&m_refs));
}

STDMETHODIMP_(ULONG) COleControl::Release() {
    // The value is taken from the decrement itself, so only the call that reaches zero deletes the
    // object, and it never reads m_refs after the deletion.
    LONG refs = InterlockedDecrement(&m_refs);
    if (refs == 0)
        delete this;
    return static_cast<ULONG>(refs);
}

STDMETHODIMP COleControl::GetClassInfo(ITypeInfo** typeInfo) {
    if (!typeInfo)
        return E_POINTER;
    *typeInfo = nullptr;
    ITypeLib* typeLib = nullptr;
    HRESULT hr = GetTypeLib(LOCALE_USER_DEFAULT, &typeLib);
    if (FAILED(hr))
        return hr;
    CLSID clsid;
    hr = GetClassID(&clsid);
    if (SUCCEEDED(hr))
        hr = typeLib->GetTypeInfoOfGuid(clsid, typeInfo);
    // The library is released on both paths; on success, the caller holds the type info's
    // reference.
    typeLib->Release();
    return hr;
}

STDMETHODIMP COleControl::GetGUID(DWORD kind, GUID* guid) {
    if (!guid)
        return E_POINTER;
    // Only the default source dispatch IID is answered; any other kind gives GUID_NULL and
    // E_INVALIDARG.
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
        *guid = GUID_NULL;
        return E_INVALIDARG;
    }
    *guid = *m_eventsIid;
    return S_OK;
}

STDMETHODIMP COleControl::EnumConnectionPoints(IEnumConnectionPoints** points) {
    if (!points)
        return E_POINTER;
    *points = COleEnumConnectionPoints::Create({&m_eventPoint});
    return S_OK;
}

STDMETHODIMP COleControl::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
    if (!point)
        return E_POINTER;
    *point = nullptr;
    // Only the events IID that InitializeIIDs set is found.
    if (!IsEqualIID(iid, *m_eventsIid))
        return CONNECT_E_NOCONNECTION;
    *point = &m_eventPoint;
    // This AddRef goes to the control, so the returned point keeps the control alive.
    m_eventPoint.AddRef();
    return S_OK;
}

STDMETHODIMP COleControl::GetPages(CAUUID* pages) {
    if (!pages)
        return E_POINTER;
    ULONG count = 0;
    const CLSID* ids = GetPropPageIDs(count);
    pages->cElems = 0;
    pages->pElems = nullptr;
    if (count == 0)
        return S_OK;
    // The array is allocated with the task allocator, so the caller frees it with CoTaskMemFree.
    // On failure the CAUUID stays empty, with count 0 and a null array.
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(count * sizeof(GUID)));
    if (!pages->pElems)
        return E_OUTOFMEMORY;
    for (ULONG i = 0; i < count; ++i)
        pages->pElems[i] = ids[i];
    pages->cElems = count;
    return S_OK;
}
