/*
 * Exchanges a version number and longs through the virtual ExchangeLong of whichever exchange
 * subclass is in use, loading or saving as m_loading says.
 */
#include "mfc/propexchange.h"

BOOL CPropExchange::ExchangeVersion(DWORD& version, DWORD defaultVersion, BOOL convert) {
    long stored = static_cast<long>(m_loading ? defaultVersion : version);
    long fallback = static_cast<long>(defaultVersion);
    if (!ExchangeLong(L"_Version", stored, &fallback))
        return FALSE;
    m_version = static_cast<DWORD>(stored);
    if (m_loading) {
        // On load, a stored version other than the default fails unless the caller accepts
        // conversion; on save the caller's version is left as it was.
        if (m_version != defaultVersion && !convert)
            return FALSE;
        version = m_version;
    }
    return TRUE;
}

BOOL PX_Long(CPropExchange* exchange, const wchar_t* name, long& value) {
    return exchange->ExchangeLong(name, value, nullptr);
}

BOOL PX_Long(CPropExchange* exchange, const wchar_t* name, long& value, long defaultValue) {
    return exchange->ExchangeLong(name, value, &defaultValue);
}
