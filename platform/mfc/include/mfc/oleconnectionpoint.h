#pragma once
// COleConnectionPoint: the one outgoing (event) interface of a control.
// It lives inside the control and shares its reference count.

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <vector>

class COleConnectionPoint : public IConnectionPoint {
public:
    COleConnectionPoint(IConnectionPointContainer* container, const IID* eventIid);
    COleConnectionPoint(const COleConnectionPoint&) = delete;
    COleConnectionPoint& operator=(const COleConnectionPoint&) = delete;
    ~COleConnectionPoint();

    void SetEventIid(const IID* eventIid) { m_eventIid = eventIid; }
    // Calls every connected sink's Invoke with id and no arguments, in the
    // order they connected. A sink may disconnect itself while called.
    void FireEvent(DISPID id);
    // Drops every connection (when the control closes).
    void UnadviseAll();

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetConnectionInterface(IID* iid) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override;
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
    STDMETHODIMP Unadvise(DWORD cookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections** connections) override;

private:
    struct Connection {
        DWORD cookie;
        IDispatch* sink;
    };

    IConnectionPointContainer* m_container;
    const IID* m_eventIid;
    std::vector<Connection> m_connections;
    DWORD m_nextCookie = 1;
};
