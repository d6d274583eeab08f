#include "vgresource_app.h"

#include "vgresource_ctrl.h"
#include "vgresource_prop_page.h"

// The module's static objects, defined here together so that they are made
// in this order (application, control factory, page factory) and destroyed
// in the reverse one.
CVGResourceApp theApp;
CVGResourceCtrl::CVGResourceCtrlFactory CVGResourceCtrl::factory;
CVGResourcePropPage::CVGResourcePropPageFactory CVGResourcePropPage::factory;

BOOL CVGResourceApp::InitInstance() {
    return COleControlModule::InitInstance();
}

int CVGResourceApp::ExitInstance() {
    return COleControlModule::ExitInstance();
}
