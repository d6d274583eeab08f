#include "mfc/propexchange.h"

#include <windows.h>
#include <oleauto.h>

CPropbagPropExchange::CPropbagPropExchange(IPropertyBag* bag, IErrorLog* errorLog, bool loading)
    : CPropExchange(loading), m_bag(bag), m_errorLog(errorLog) {}

BOOL CPropbagPropExchange::ExchangeLong(const wchar_t* name, long& value, const long* defaultValue) {
    VARIANT variant;
    VariantInit(&variant);
    if (!m_loading) {
        variant.vt = VT_I4;
        variant.lVal = value;
        return SUCCEEDED(m_bag->Write(name, &variant)) ? TRUE : FALSE;
    }

    // A page's object tag gives every parameter as text; the bag may or
    // may not convert it, so the value is converted here as well.
    variant.vt = VT_I4;
    HRESULT hr = m_bag->Read(name, &variant, m_errorLog);
    if (SUCCEEDED(hr) && variant.vt != VT_I4)
        hr = VariantChangeType(&variant, &variant, 0, VT_I4);
    if (SUCCEEDED(hr))
        value = variant.lVal;
    else if (defaultValue)
        value = *defaultValue;
    VariantClear(&variant);
    return TRUE;
}
