#pragma once
// COleControlModule: the one application object of a control DLL, and the
// module-wide counts that decide when a host may unload the DLL.

#include <windows.h>

class COleControlModule {
public:
    // Becomes the module's application object; a DLL has exactly one.
    COleControlModule();
    COleControlModule(const COleControlModule&) = delete;
    COleControlModule& operator=(const COleControlModule&) = delete;
    virtual ~COleControlModule();

    // Run outside the loader lock: InitInstance when a host first asks the
    // module for a class object or its registration, ExitInstance when the
    // host is told it may unload the module. A FALSE from InitInstance makes
    // those requests fail.
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
};

// Starts the application object once (InitInstance); TRUE when it runs.
BOOL AfxStartModule();
// Ends it (ExitInstance) when it was started; a later request starts it again.
void AfxStopModule();

// Live objects (controls, pages) and host locks (IClassFactory::LockServer).
// The module may be unloaded only while both are zero.
void AfxOleLockApp();
void AfxOleUnlockApp();
void AfxOleLockServer(BOOL lock);
BOOL AfxOleCanExitApp();
