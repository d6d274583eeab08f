/*
 * Constructs the property page from dialog IDD_PROPPAGE_VGRESOURCE with caption
 * IDS_VGRESOURCE_PPG_CAPTION, and gives its factory the class id and ProgID under which it creates
 * and registers the page.
 */
#include "vgresource_prop_page.h"

#include "resource.h"

#include "mfc/module.h"
#include "mfc/oleregistry.h"

// {991D7AC6-BEB3-44BC-9345-D084087FE08A}
const CLSID CLSID_VGResourcePropPage = {0x991d7ac6, 0xbeb3, 0x44bc, {0x93, 0x45, 0xd0, 0x84, 0x08, 0x7f, 0xe0, 0x8a}};

namespace {

IUnknown* CreatePage() {
    return new CVGResourcePropPage;
}

}  // namespace

CVGResourcePropPage::CVGResourcePropPage() : COlePropertyPage(IDD_PROPPAGE_VGRESOURCE, IDS_VGRESOURCE_PPG_CAPTION) {}

CVGResourcePropPage::CVGResourcePropPageFactory::CVGResourcePropPageFactory()
    : COleObjectFactory(CLSID_VGResourcePropPage, &CreatePage, L"VGRESOURCE.VGResourcePropPage.1") {}

// Registering names the page with string IDS_VGRESOURCE_PPG and apartment threading; unregistering
// removes the class registration.
BOOL CVGResourcePropPage::CVGResourcePropPageFactory::UpdateRegistry(BOOL bRegister) {
    if (!bRegister)
        return AfxOleUnregisterClass(GetClassID(), nullptr);
    return AfxOleRegisterPropertyPageClass(AfxGetInstanceHandle(), GetClassID(), IDS_VGRESOURCE_PPG,
                                           afxRegApartmentThreading);
}
