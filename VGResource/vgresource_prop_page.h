/*
 * Declares the property page, whose static nested factory both creates pages and writes or removes
 * the page's registry entries.
 */
#pragma once
// The video-output control's property page: dialog 200, caption string 200.

#include "mfc/oleobjectfactory.h"
#include "mfc/olepropertypage.h"

extern const CLSID CLSID_VGResourcePropPage;

class CVGResourcePropPage : public COlePropertyPage {
public:
    CVGResourcePropPage();

    class CVGResourcePropPageFactory : public COleObjectFactory {
    public:
        CVGResourcePropPageFactory();
        BOOL UpdateRegistry(BOOL bRegister) override;
    };
    static CVGResourcePropPageFactory factory;
};
