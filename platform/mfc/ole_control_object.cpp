/*
 * Implements IOleObject and IOleControl for the control: attaching the site, closing, verb
 * dispatch, extent, user type and advise sinks. The client site set here is required by
 * InPlaceActivate, and DoVerb routes the activation verbs into it. m_extent and m_modified are
 * shared with the persistence code, so SetExtent marks the control dirty and Close saves only when
 * it is dirty.
 */
#include "mfc/olecontrol.h"

#include "mfc/module.h"

STDMETHODIMP COleControl::SetClientSite(IOleClientSite* site) {
    // Setting the same site again does nothing. A null site first tears down in-place activation.
    // The new site is AddRef'd before the old one is released.
    if (site == m_clientSite)
        return S_OK;
    if (!site)
        InPlaceDeactivate();
    if (site)
        site->AddRef();
    if (m_clientSite)
        m_clientSite->Release();
    m_clientSite = site;
    return S_OK;
}

STDMETHODIMP COleControl::GetClientSite(IOleClientSite** site) {
    if (!site)
        return E_POINTER;
    *site = m_clientSite;
    if (m_clientSite)
        m_clientSite->AddRef();
    return S_OK;
}

STDMETHODIMP COleControl::SetHostNames(LPCOLESTR, LPCOLESTR) {
    return S_OK;
}

STDMETHODIMP COleControl::Close(DWORD saveOption) {
    // Guards against the control being freed by a release during deactivation, saving or the close
    // notification. Prompt-save is handled like save-if-dirty, with no prompt. Nothing is saved
    // while m_modified is false.
    AddRef();
    InPlaceDeactivate();
    if (m_clientSite && m_modified && (saveOption == OLECLOSE_SAVEIFDIRTY || saveOption == OLECLOSE_PROMPTSAVE))
        m_clientSite->SaveObject();
    if (m_adviseHolder)
        m_adviseHolder->SendOnClose();
    Release();
    return S_OK;
}

STDMETHODIMP COleControl::SetMoniker(DWORD, IMoniker*) {
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker)
        *moniker = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::InitFromData(IDataObject*, BOOL, DWORD) {
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::GetClipboardData(DWORD, IDataObject** data) {
    if (data)
        *data = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND, LPCRECT) {
    // A site passed here is adopted only when none is set yet. All four activation verbs go to
    // InPlaceActivate, which UI-activates only for OLEIVERB_UIACTIVATE.
    if (site && !m_clientSite)
        SetClientSite(site);
    switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
        return InPlaceActivate(verb);
    case OLEIVERB_HIDE:
        if (m_hWnd)
            ::ShowWindow(m_hWnd, SW_HIDE);
        return S_OK;
    case OLEIVERB_PROPERTIES:
        OnProperties();
        return S_OK;
    default:
        // Unknown negative verbs are reported as not implemented; unknown non-negative ones as an
        // invalid verb.
        return verb < 0 ? E_NOTIMPL : OLEOBJ_S_INVALIDVERB;
    }
}

STDMETHODIMP COleControl::EnumVerbs(IEnumOLEVERB** verbs) {
    if (verbs)
        *verbs = nullptr;
    // OLE_S_USEREG tells the container to read the verb list from the registry.
    return OLE_S_USEREG;
}

STDMETHODIMP COleControl::Update() {
    return S_OK;
}

STDMETHODIMP COleControl::IsUpToDate() {
    return S_OK;
}

STDMETHODIMP COleControl::GetUserClassID(CLSID* clsid) {
    return GetClassID(clsid);
}

STDMETHODIMP COleControl::GetUserType(DWORD, LPOLESTR* userType) {
    if (!userType)
        return E_POINTER;
    const wchar_t* text = nullptr;
    // With a zero buffer size, LoadStringW stores a read-only pointer into the resource and
    // returns its length. That text is not terminated, so it is copied into a length+1 buffer and
    // terminated by hand. A missing string yields an empty one.
    int length = LoadStringW(AfxGetInstanceHandle(), GetUserTypeNameID(), reinterpret_cast<wchar_t*>(&text), 0);
    *userType =
        static_cast<LPOLESTR>(CoTaskMemAlloc((static_cast<size_t>(length > 0 ? length : 0) + 1) * sizeof(wchar_t)));
    if (!*userType)
        return E_OUTOFMEMORY;
    for (int i = 0; i < length; ++i)
        (*userType)[i] = text[i];
    (*userType)[length > 0 ? length : 0] = L'\0';
    return S_OK;
}

STDMETHODIMP COleControl::SetExtent(DWORD aspect, SIZEL* size) {
    if (!size)
        return E_POINTER;
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    // Only a real change dirties the control, so setting the same size twice does not make IsDirty
    // return S_OK.
    if (size->cx != m_extent.cx || size->cy != m_extent.cy) {
        m_extent = *size;
        SetModifiedFlag();
    }
    return S_OK;
}

STDMETHODIMP COleControl::GetExtent(DWORD aspect, SIZEL* size) {
    if (!size)
        return E_POINTER;
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    *size = m_extent;
    return S_OK;
}

STDMETHODIMP COleControl::Advise(IAdviseSink* sink, DWORD* connection) {
    // The advise holder is created on the first Advise. Until then, Unadvise reports no connection
    // and EnumAdvise fails.
    if (!m_adviseHolder) {
        HRESULT hr = CreateOleAdviseHolder(&m_adviseHolder);
        if (FAILED(hr))
            return hr;
    }
    return m_adviseHolder->Advise(sink, connection);
}

STDMETHODIMP COleControl::Unadvise(DWORD connection) {
    return m_adviseHolder ? m_adviseHolder->Unadvise(connection) : OLE_E_NOCONNECTION;
}

STDMETHODIMP COleControl::EnumAdvise(IEnumSTATDATA** advise) {
    if (!advise)
        return E_POINTER;
    *advise = nullptr;
    return m_adviseHolder ? m_adviseHolder->EnumAdvise(advise) : E_FAIL;
}

STDMETHODIMP COleControl::GetMiscStatus(DWORD, DWORD* status) {
    if (!status)
        return E_POINTER;
    *status = GetMiscStatus();
    return S_OK;
}

STDMETHODIMP COleControl::SetColorScheme(LOGPALETTE*) {
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::GetControlInfo(CONTROLINFO* info) {
    if (!info)
        return E_POINTER;
    info->cb = sizeof(CONTROLINFO);
    info->hAccel = nullptr;
    info->cAccel = 0;
    info->dwFlags = 0;
    return S_OK;
}

STDMETHODIMP COleControl::OnMnemonic(MSG*) {
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::OnAmbientPropertyChange(DISPID) {
    return S_OK;
}

STDMETHODIMP COleControl::FreezeEvents(BOOL freeze) {
    // Freezes nest: two freezes need two unfreezes, and extra unfreezes stop at zero.
    if (freeze)
        ++m_freezeCount;
    else if (m_freezeCount > 0)
        --m_freezeCount;
    return S_OK;
}
