/*
 * Puts a long back to its given default, leaves it alone when none is given, and never fails.
 */
#include "mfc/propexchange.h"

BOOL CResetPropExchange::ExchangeLong(const wchar_t*, long& value, const long* defaultValue) {
    if (defaultValue)
        value = *defaultValue;
    return TRUE;
}
