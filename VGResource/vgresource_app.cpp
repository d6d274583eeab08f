/*
 * Defines the module object, pairing the application class with the control class under the
 * identity kModuleControl gives: class, ProgID, type library and property page.
 */
#include "vgresource_app.h"

#include "VGResource_h.h"
#include "vgresource_ctrl.h"

// {991D7AC6-BEB3-44BC-9345-D084087FE08A}
const CLSID CLSID_VGResourcePropPage = {0x991d7ac6, 0xbeb3, 0x44bc, {0x93, 0x45, 0xd0, 0x84, 0x08, 0x7f, 0xe0, 0x8a}};

const ControlIdentity kModuleControl = {CLSID_VGResource, L"VGRESOURCE.VGResourceCtrl.1", LIBID_VGResourceLib,
                                        CLSID_VGResourcePropPage, L"VGRESOURCE.VGResourcePropPage.1"};

ControlModuleObjects<CVGResourceApp, CVGResourceCtrl> theModule;
