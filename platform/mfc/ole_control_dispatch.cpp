/*
 * Implements IDispatch for the control by pairing a type library lookup with a static dispatch
 * table. GetTypeInfo and GetIDsOfNames both go through EnsureTypeInfo, which loads the ITypeInfo
 * for m_dispatchIid once and caches it in m_typeInfo. Invoke does not use the type info at all; it
 * scans the entries from GetDispatchMap for a matching DISPID and calls that entry's handler.
 */
#include "mfc/olecontrol.h"

// Hands back a borrowed pointer to the cached type info, so callers that give it out must AddRef
// it, as GetTypeInfo does. A failed load leaves m_typeInfo null, and the next call tries again.
HRESULT COleControl::EnsureTypeInfo(ITypeInfo** typeInfo) {
    if (!m_typeInfo) {
        ITypeLib* typeLib = nullptr;
        HRESULT hr = GetTypeLib(LOCALE_USER_DEFAULT, &typeLib);
        if (FAILED(hr))
            return hr;
        hr = typeLib->GetTypeInfoOfGuid(*m_dispatchIid, &m_typeInfo);
        typeLib->Release();
        if (FAILED(hr))
            return hr;
    }
    *typeInfo = m_typeInfo;
    return S_OK;
}

STDMETHODIMP COleControl::GetTypeInfoCount(UINT* count) {
    if (!count)
        return E_POINTER;
    *count = 1;
    return S_OK;
}

STDMETHODIMP COleControl::GetTypeInfo(UINT index, LCID, ITypeInfo** typeInfo) {
    if (!typeInfo)
        return E_POINTER;
    *typeInfo = nullptr;
    if (index != 0)
        return DISP_E_BADINDEX;
    ITypeInfo* info = nullptr;
    HRESULT hr = EnsureTypeInfo(&info);
    if (FAILED(hr))
        return hr;
    info->AddRef();
    *typeInfo = info;
    return S_OK;
}

STDMETHODIMP COleControl::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!IsEqualIID(iid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    HRESULT hr = EnsureTypeInfo(&info);
    if (FAILED(hr))
        return hr;
    return info->GetIDsOfNames(names, count, ids);
}

STDMETHODIMP COleControl::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                 EXCEPINFO*, UINT* argError) {
    if (!IsEqualIID(iid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    if (!params)
        return E_INVALIDARG;
    // Cleared before the lookup so the caller gets VT_EMPTY when no member matches or a handler
    // leaves the result untouched.
    if (result)
        VariantInit(result);
    UINT count = 0;
    const DispatchMapEntry* entries = GetDispatchMap(&count);
    for (UINT i = 0; i < count; ++i) {
        if (entries[i].id == id) {
            // A handler may release the host's last reference to the control.
            AddRef();
            HRESULT hr = entries[i].invoke(this, flags, params, result, argError);
            Release();
            return hr;
        }
    }
    return DISP_E_MEMBERNOTFOUND;
}
