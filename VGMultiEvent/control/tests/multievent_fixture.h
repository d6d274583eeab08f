#pragma once
// The built VGMultiEvent.ocx loaded into the test process and registered;
// its controls made through COM as a host makes them, and put in place in
// Wine's ATL control container (atl.dll, loaded at run time) inside one
// host window of the test program, so that the control's window and its
// main dialog exist as they do on a page.

#include "VGMultiEvent_h.h"

#include "control_module_fixture.h"
#include "message_pump.h"
#include "process_threads.h"

#include <windows.h>

#include <string>

inline std::wstring OcxPath() {
    return WindowsPath(VGMULTIEVENT_OCX);
}

// A control in place: the container's window and the container itself.
struct Placed {
    HWND window = nullptr;
    IUnknown* container = nullptr;
};

class MultiEventFixture : public ControlModuleFixture {
protected:
    MultiEventFixture() : ControlModuleFixture(OcxPath(), CLSID_VGMultiEvent) {}

    // Hands the control to the ATL container in a new child of the host
    // window; the container activates it in place.
    Placed Place(IDispatch* control);
    // Closes the control and takes its container down.
    void Remove(IDispatch* control, Placed& placed);

    // The control's window and its only child, the main dialog.
    static HWND ControlWindow(IDispatch* control);
    static HWND DialogWindow(IDispatch* control) { return GetWindow(ControlWindow(control), GW_CHILD); }
};
