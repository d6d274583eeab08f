#pragma once
// COleObjectFactory: the class factory of one creatable class of the module.
// Every factory is a static object; they form the module's list, which
// DllGetClassObject searches and DllRegisterServer walks.

#include <windows.h>
#include <objbase.h>

class COleObjectFactory : public IClassFactory {
public:
    // create makes a new object and returns it with one reference.
    using Creator = IUnknown* (*)();

    COleObjectFactory(REFCLSID clsid, Creator create, const wchar_t* progId);
    COleObjectFactory(const COleObjectFactory&) = delete;
    COleObjectFactory& operator=(const COleObjectFactory&) = delete;
    virtual ~COleObjectFactory();

    const CLSID& GetClassID() const { return m_clsid; }
    const wchar_t* GetProgID() const { return m_progId; }

    // Writes (TRUE) or removes (FALSE) this class's registry entries.
    virtual BOOL UpdateRegistry(BOOL bRegister) = 0;

    // Every factory of the module, in the order they were constructed;
    // FALSE at the first one that fails.
    static BOOL UpdateRegistryAll(BOOL bRegister);
    // The factory for clsid, queried for iid; CLASS_E_CLASSNOTAVAILABLE
    // when the module has none.
    static HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object);

    // IClassFactory. A factory lives as long as the module, so its
    // references are not counted.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    const CLSID m_clsid;
    const Creator m_create;
    const wchar_t* const m_progId;
    COleObjectFactory* m_next = nullptr;
};
