#pragma once
// CPropExchange: one direction of a control's persistence. A control's
// DoPropExchange names each persisted value once; the exchange object
// either loads it (from a property bag, a stream, or the defaults) or saves
// it.

#include <windows.h>
#include <objbase.h>
#include <ocidl.h>

class CPropExchange {
public:
    CPropExchange(const CPropExchange&) = delete;
    CPropExchange& operator=(const CPropExchange&) = delete;
    virtual ~CPropExchange() = default;

    BOOL IsLoading() const { return m_loading; }

    // Loads or saves one long. Loading a value the source lacks gives
    // *defaultValue, or leaves value as it is when there is no default.
    // FALSE when the source is unreadable.
    virtual BOOL ExchangeLong(const wchar_t* name, long& value, const long* defaultValue) = 0;

    // Exchanges the control's version as "_Version". Loading data without
    // one takes defaultVersion. A different version loads only when convert
    // allows it.
    BOOL ExchangeVersion(DWORD& version, DWORD defaultVersion, BOOL convert);

protected:
    explicit CPropExchange(bool loading) : m_loading(loading) {}

    bool m_loading;
    DWORD m_version = 0;
};

BOOL PX_Long(CPropExchange* exchange, const wchar_t* name, long& value);
BOOL PX_Long(CPropExchange* exchange, const wchar_t* name, long& value, long defaultValue);

// Exchange with an object tag's parameters or a container's property bag.
class CPropbagPropExchange : public CPropExchange {
public:
    CPropbagPropExchange(IPropertyBag* bag, IErrorLog* errorLog, bool loading);
    BOOL ExchangeLong(const wchar_t* name, long& value, const long* defaultValue) override;

private:
    IPropertyBag* m_bag;
    IErrorLog* m_errorLog;
};

// Exchange with a stream: the values in the order DoPropExchange names
// them, each a 32-bit little-endian number, the version first.
class CStreamPropExchange : public CPropExchange {
public:
    CStreamPropExchange(IStream* stream, bool loading);
    BOOL ExchangeLong(const wchar_t* name, long& value, const long* defaultValue) override;
    // TRUE once a value could not be read or written.
    BOOL Failed() const { return m_failed; }

private:
    IStream* m_stream;
    bool m_failed = false;
};

// Loads every value from its default, as a new control starts.
class CResetPropExchange : public CPropExchange {
public:
    CResetPropExchange() : CPropExchange(true) {}
    BOOL ExchangeLong(const wchar_t* name, long& value, const long* defaultValue) override;
};
