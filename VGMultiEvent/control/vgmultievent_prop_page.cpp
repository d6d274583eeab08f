/*
 * Defines the property page and its class factory. The factory makes pages through CreatePage
 * under the page's CLSID and ProgID. When registering, UpdateRegistry writes the page as an
 * apartment-threaded property page class, and when unregistering it removes the class's keys.
 */
#include "vgmultievent_prop_page.h"

#include "resource.h"

#include "mfc/module.h"
#include "mfc/oleregistry.h"

// {C4231C2D-659E-44B3-8174-3AD020E533E9}
const CLSID CLSID_VGMultiEventPropPage = {0xc4231c2d, 0x659e, 0x44b3, {0x81, 0x74, 0x3a, 0xd0, 0x20, 0xe5, 0x33, 0xe9}};

namespace {

IUnknown* CreatePage() {
    return new CVGMultiEventPropPage;
}

}  // namespace

CVGMultiEventPropPage::CVGMultiEventPropPage()
    : COlePropertyPage(IDD_PROPPAGE_VGMULTIEVENT, IDS_VGMULTIEVENT_PPG_CAPTION) {}

CVGMultiEventPropPage::CVGMultiEventPropPageFactory::CVGMultiEventPropPageFactory()
    : COleObjectFactory(CLSID_VGMultiEventPropPage, &CreatePage, L"VGMULTIEVENT.VGMultiEventPropPage.1") {}

BOOL CVGMultiEventPropPage::CVGMultiEventPropPageFactory::UpdateRegistry(BOOL bRegister) {
    if (!bRegister)
        return AfxOleUnregisterClass(GetClassID(), nullptr);
    return AfxOleRegisterPropertyPageClass(AfxGetInstanceHandle(), GetClassID(), IDS_VGMULTIEVENT_PPG,
                                           afxRegApartmentThreading);
}
