/*
 * Declares the module's one control: its class, ProgID, type library and property page. It also
 * builds the module object that joins the application class to the control class.
 */
#include "vgmultievent_app.h"

#include "VGMultiEvent_h.h"
#include "vgmultievent_ctrl.h"

// {C4231C2D-659E-44B3-8174-3AD020E533E9}
const CLSID CLSID_VGMultiEventPropPage = {0xc4231c2d, 0x659e, 0x44b3, {0x81, 0x74, 0x3a, 0xd0, 0x20, 0xe5, 0x33, 0xe9}};

const ControlIdentity kModuleControl = {CLSID_VGMultiEvent, L"VGMULTIEVENT.VGMultiEventCtrl.1", LIBID_VGMultiEventLib,
                                        CLSID_VGMultiEventPropPage, L"VGMULTIEVENT.VGMultiEventPropPage.1"};

ControlModuleObjects<CVGMultiEventApp, CVGMultiEventCtrl> theModule;
