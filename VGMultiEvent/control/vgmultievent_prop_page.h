/*
 * Declares the control's property page class, known by the CLSID declared here, and its nested
 * class factory, held as one static member whose UpdateRegistry override is told whether to
 * register or unregister.
 */
#pragma once
// The event player control's property page: dialog 200, caption string 200.

#include "mfc/oleobjectfactory.h"
#include "mfc/olepropertypage.h"

extern const CLSID CLSID_VGMultiEventPropPage;

class CVGMultiEventPropPage : public COlePropertyPage {
public:
    CVGMultiEventPropPage();

    class CVGMultiEventPropPageFactory : public COleObjectFactory {
    public:
        CVGMultiEventPropPageFactory();
        BOOL UpdateRegistry(BOOL bRegister) override;
    };
    static CVGMultiEventPropPageFactory factory;
};
