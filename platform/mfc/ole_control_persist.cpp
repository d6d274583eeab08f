/*
 * Routes all saving, loading and resetting through DoPropExchange, which moves properties in the
 * direction set by the CPropExchange it receives. That is a reset exchange for defaults, a
 * property-bag exchange or a stream exchange. Each entry point picks the exchange, then sets or
 * keeps m_modified.
 */
#include "mfc/olecontrol.h"

void COleControl::DoPropExchange(CPropExchange* exchange) {
    // The defaults come to 2645 and 1322 after integer division. A loaded extent replaces m_extent
    // only when both sides are positive, so a stored zero or negative size keeps the current one.
    const long defaultX = 100 * 2540 / 96, defaultY = 50 * 2540 / 96;
    long x = m_extent.cx, y = m_extent.cy;
    PX_Long(exchange, L"_ExtentX", x, defaultX);
    PX_Long(exchange, L"_ExtentY", y, defaultY);
    if (exchange->IsLoading() && x > 0 && y > 0)
        m_extent = SIZEL{x, y};
}

BOOL COleControl::ExchangeVersion(CPropExchange* exchange, DWORD defaultVersion, BOOL convert) {
    DWORD version = defaultVersion;
    return exchange->ExchangeVersion(version, defaultVersion, convert);
}

void COleControl::OnResetState() {
    CResetPropExchange reset;
    DoPropExchange(&reset);
}

STDMETHODIMP COleControl::InitNew() {
    OnResetState();
    m_modified = false;
    return S_OK;
}

STDMETHODIMP COleControl::Load(IPropertyBag* bag, IErrorLog* errorLog) {
    if (!bag)
        return E_POINTER;
    CPropbagPropExchange exchange(bag, errorLog, true);
    DoPropExchange(&exchange);
    m_modified = false;
    return S_OK;
}

STDMETHODIMP COleControl::Save(IPropertyBag* bag, BOOL clearDirty, BOOL) {
    if (!bag)
        return E_POINTER;
    CPropbagPropExchange exchange(bag, nullptr, false);
    DoPropExchange(&exchange);
    if (clearDirty)
        m_modified = false;
    return S_OK;
}

STDMETHODIMP COleControl::IsDirty() {
    return m_modified ? S_OK : S_FALSE;
}

STDMETHODIMP COleControl::Load(LPSTREAM stream) {
    if (!stream)
        return E_POINTER;
    CStreamPropExchange exchange(stream, true);
    DoPropExchange(&exchange);
    m_modified = false;
    // The dirty flag is cleared even when reading failed. The stream Save below keeps it when
    // writing fails.
    return exchange.Failed() ? STG_E_READFAULT : S_OK;
}

STDMETHODIMP COleControl::Save(LPSTREAM stream, BOOL clearDirty) {
    if (!stream)
        return E_POINTER;
    CStreamPropExchange exchange(stream, false);
    DoPropExchange(&exchange);
    if (exchange.Failed())
        return STG_E_WRITEFAULT;
    if (clearDirty)
        m_modified = false;
    return S_OK;
}

STDMETHODIMP COleControl::GetSizeMax(ULARGE_INTEGER* size) {
    if (size)
        size->QuadPart = 0;
    return E_NOTIMPL;
}
