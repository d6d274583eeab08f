/*
 * One connection point that keeps a control's event sinks and calls them. Advise stores each
 * sink's dispatch interface under a new cookie, and Unadvise and UnadviseAll drop those interfaces
 * and release them. FireEvent calls every stored sink with the event's DISPID and no arguments.
 * The point has no reference count of its own: its AddRef and Release go to the container that
 * holds it, so a point that has been handed out keeps that container alive.
 */
#include "mfc/oleconnectionpoint.h"

COleConnectionPoint::COleConnectionPoint(IConnectionPointContainer* container, const IID* eventIid)
    : m_container(container), m_eventIid(eventIid) {}

COleConnectionPoint::~COleConnectionPoint() {
    UnadviseAll();
}

void COleConnectionPoint::FireEvent(DISPID id) {
    // A copy, so a handler that connects or disconnects does not disturb
    // the walk; each sink is held while it runs.
    std::vector<Connection> targets = m_connections;
    for (const Connection& target : targets)
        target.sink->AddRef();
    // Each Invoke uses DISPATCH_METHOD with empty parameters; its result is ignored, and a failing
    // sink does not stop the rest.
    for (const Connection& target : targets) {
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        target.sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
        target.sink->Release();
    }
}

void COleConnectionPoint::UnadviseAll() {
    std::vector<Connection> connections;
    // The list is emptied before any Release runs, so a sink whose release calls back into this
    // point finds no connections left.
    connections.swap(m_connections);
    for (const Connection& connection : connections)
        connection.sink->Release();
}

STDMETHODIMP COleConnectionPoint::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IConnectionPoint)) {
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// Counting on the container keeps the point, which lives inside the container, from outliving it.
STDMETHODIMP_(ULONG) COleConnectionPoint::AddRef() {
    return m_container->AddRef();
}

STDMETHODIMP_(ULONG) COleConnectionPoint::Release() {
    return m_container->Release();
}

STDMETHODIMP COleConnectionPoint::GetConnectionInterface(IID* iid) {
    if (!iid)
        return E_POINTER;
    *iid = *m_eventIid;
    return S_OK;
}

STDMETHODIMP COleConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
    if (!container)
        return E_POINTER;
    *container = m_container;
    // The caller gets its own reference, which goes to the same count that the point's AddRef
    // uses.
    m_container->AddRef();
    return S_OK;
}

STDMETHODIMP COleConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (!sink || !cookie)
        return E_POINTER;
    *cookie = 0;
    // Event sinks are dispatch interfaces; a sink may answer only to the
    // event interface's own IID or only to IDispatch.
    IDispatch* dispatch = nullptr;
    // The interface obtained here carries the reference that Unadvise or UnadviseAll later
    // releases. A sink that answers to neither IID gets cookie 0 and is not stored.
    if (FAILED(sink->QueryInterface(*m_eventIid, reinterpret_cast<void**>(&dispatch))) &&
        FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
        return CONNECT_E_CANNOTCONNECT;
    *cookie = m_nextCookie++;
    m_connections.push_back({*cookie, dispatch});
    return S_OK;
}

STDMETHODIMP COleConnectionPoint::Unadvise(DWORD cookie) {
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if (it->cookie == cookie) {
            IDispatch* sink = it->sink;
            // The entry is erased before Release, so a release that reenters this point no longer
            // sees it.
            m_connections.erase(it);
            sink->Release();
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

STDMETHODIMP COleConnectionPoint::EnumConnections(IEnumConnections** connections) {
    if (connections)
        *connections = nullptr;
    return E_NOTIMPL;
}
