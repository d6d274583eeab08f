// Registration through Wine's regsvr32, the way an installer or a browser
// registers the control, and what it leaves in the registry.

#include "control_fixture.h"

#include "control_registration_checks.h"

namespace {

// What regsvr32 should leave behind: the control's CLSID and ProgID match the module's identity,
// the page CLSID matches the property page's class, and the module path is the one Windows sees.
const RegisteredControl kVGResource = {.module = OcxPath(),
                                       .name = L"VGResource",
                                       .clsid = L"{85D959DD-805D-4A04-89A0-0D07AA8EE37D}",
                                       .progId = L"VGRESOURCE.VGResourceCtrl.1",
                                       .pageClsid = L"{991D7AC6-BEB3-44BC-9345-D084087FE08A}",
                                       .libid = L"{D40D831F-ECA0-454F-A18F-6B668661A6D4}"};

}  // namespace

// Both runs go through the module's DllRegisterServer; the second must find every key already in
// place.
TEST(Registration, Regsvr32WritesEveryKeyAndASecondRunChangesNothing) {
    ExpectRegsvr32RegistersTwice(kVGResource);
}

TEST(Registration, UnregisterRemovesClassesAndTypeLibraryButKeepsCategoryTexts) {
    ExpectRegsvr32Unregisters(kVGResource);
}

// The exports are called straight from the loaded module, not through COM's registry lookup.
TEST(Registration, ModuleExportsAnswerForUnknownClassesAndUnloading) {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    HMODULE module = LoadLibraryW(OcxPath().c_str());
    ASSERT_NE(module, nullptr);
    using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    using CanUnloadFn = HRESULT(STDAPICALLTYPE*)();
    auto getClassObject =
        reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    auto canUnload = reinterpret_cast<CanUnloadFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
    ASSERT_NE(getClassObject, nullptr);
    ASSERT_NE(canUnload, nullptr);

    void* object = nullptr;
    // DllGetClassObject serves the control's class; IID_IDispatch, asked for as a class, is not
    // available.
    EXPECT_EQ(getClassObject(IID_IDispatch, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(CLSID_VGResource, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    // Holding only the class factory does not count against unloading.
    EXPECT_EQ(canUnload(), S_OK);

    // A live control or a host's lock keeps the module loaded.
    IUnknown* control = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&control)), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
    control->Release();
    EXPECT_EQ(canUnload(), S_OK);
    factory->LockServer(TRUE);
    EXPECT_EQ(canUnload(), S_FALSE);
    factory->LockServer(FALSE);
    EXPECT_EQ(canUnload(), S_OK);

    IUnknown* outer = control;
    // A non-null outer unknown asks for aggregation, which the factory refuses.
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&control)), CLASS_E_NOAGGREGATION);
    factory->Release();
    CoUninitialize();
}
