/*
 * Serves an object tag's parameters to a control as an IPropertyBag. Read looks the name up among
 * the stored text values and returns the value either as a BSTR or converted to the VARIANT type
 * the caller preset in value->vt. Write is refused.
 */
#include "tag_parameters.h"

#include <oleauto.h>

STDMETHODIMP TagParameters::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPropertyBag)) {
        *object = static_cast<IPropertyBag*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP TagParameters::Read(LPCOLESTR name, VARIANT* value, IErrorLog*) {
    if (!name || !value)
        return E_POINTER;
    auto it = m_values.find(name);
    if (it == m_values.end())
        return E_INVALIDARG;
    VARTYPE wanted = value->vt;
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(it->second.c_str());
    HRESULT hr = S_OK;
    // For VT_EMPTY or VT_BSTR the caller receives the new string and must free it. For any other
    // type VariantChangeType converts into value and the temporary string is cleared. A failed
    // conversion's HRESULT is returned as it is.
    if (wanted == VT_EMPTY || wanted == VT_BSTR) {
        *value = text;
    } else {
        hr = VariantChangeType(value, &text, 0, wanted);
        VariantClear(&text);
    }
    return hr;
}

STDMETHODIMP TagParameters::Write(LPCOLESTR, VARIANT*) {
    return E_NOTIMPL;
}
