#include "vgmultievent_app.h"

#include "vgmultievent_ctrl.h"
#include "vgmultievent_prop_page.h"

// The module's static objects, defined here together so that they are made
// in this order (application, control factory, page factory) and destroyed
// in the reverse one.
CVGMultiEventApp theApp;
CVGMultiEventCtrl::CVGMultiEventCtrlFactory CVGMultiEventCtrl::factory;
CVGMultiEventPropPage::CVGMultiEventPropPageFactory CVGMultiEventPropPage::factory;

BOOL CVGMultiEventApp::InitInstance() {
    return COleControlModule::InitInstance();
}

int CVGMultiEventApp::ExitInstance() {
    return COleControlModule::ExitInstance();
}
