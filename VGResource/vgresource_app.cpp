#include "vgresource_app.h"

#include "VGResource_h.h"
#include "vgresource_ctrl.h"

// {991D7AC6-BEB3-44BC-9345-D084087FE08A}
const CLSID CLSID_VGResourcePropPage = {0x991d7ac6, 0xbeb3, 0x44bc, {0x93, 0x45, 0xd0, 0x84, 0x08, 0x7f, 0xe0, 0x8a}};

const ControlIdentity kModuleControl = {CLSID_VGResource, L"VGRESOURCE.VGResourceCtrl.1", LIBID_VGResourceLib,
                                        CLSID_VGResourcePropPage, L"VGRESOURCE.VGResourcePropPage.1"};

// The module's static objects, defined here together so that they are made
// in this order (application, control factory, page factory) and destroyed
// in the reverse one.
CVGResourceApp theApp;
CControlFactory CVGResourceCtrl::factory(kModuleControl, &NewControl<CVGResourceCtrl>);
CControlPropPageFactory CVGResourceCtrl::pageFactory(kModuleControl);
