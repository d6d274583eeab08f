/*
 * Keeps every COleObjectFactory in a singly linked list in construction order. g_lastLink points
 * at the tail's m_next slot, or at g_first when the list is empty, so appending is constant time.
 * GetClassObject and UpdateRegistryAll walk this list, and each factory makes objects through its
 * m_create function.
 */
#include "mfc/oleobjectfactory.h"

#include "mfc/olecontrolmodule.h"

namespace {

COleObjectFactory* g_first = nullptr;
COleObjectFactory** g_lastLink = &g_first;

}  // namespace

COleObjectFactory::COleObjectFactory(REFCLSID clsid, Creator create, const wchar_t* progId)
    : m_clsid(clsid), m_create(create), m_progId(progId) {
    *g_lastLink = this;
    g_lastLink = &m_next;
}

COleObjectFactory::~COleObjectFactory() {
    // Factories are destroyed at module exit in reverse order of
    // construction, so this one is always the last of the list.
    for (COleObjectFactory** link = &g_first; *link; link = &(*link)->m_next) {
        if (*link == this) {
            *link = m_next;
            // When the removed factory was the tail, the append point moves back to the link that
            // referred to it.
            if (g_lastLink == &m_next)
                g_lastLink = link;
            break;
        }
    }
}

BOOL COleObjectFactory::UpdateRegistryAll(BOOL bRegister) {
    for (COleObjectFactory* factory = g_first; factory; factory = factory->m_next) {
        // Stops at the first factory that fails and leaves later ones untouched.
        if (!factory->UpdateRegistry(bRegister))
            return FALSE;
    }
    return TRUE;
}

HRESULT COleObjectFactory::GetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    for (COleObjectFactory* factory = g_first; factory; factory = factory->m_next) {
        // If two factories share a CLSID, the first one constructed wins.
        if (IsEqualCLSID(factory->m_clsid, clsid))
            return factory->QueryInterface(iid, object);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

STDMETHODIMP COleObjectFactory::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP COleObjectFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Aggregation is refused. The creator's reference is released after the query, so the caller
    // keeps only the interface QueryInterface returned.
    if (outer)
        return CLASS_E_NOAGGREGATION;
    IUnknown* created = m_create();
    if (!created)
        return E_OUTOFMEMORY;
    HRESULT hr = created->QueryInterface(iid, object);
    created->Release();
    return hr;
}

STDMETHODIMP COleObjectFactory::LockServer(BOOL lock) {
    AfxOleLockServer(lock);
    return S_OK;
}
