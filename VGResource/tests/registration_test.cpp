// Registration through Wine's regsvr32, the way an installer or a browser
// registers the control, and what it leaves in the registry.

#include "control_fixture.h"

namespace {

const std::wstring kControl = L"CLSID\\{85D959DD-805D-4A04-89A0-0D07AA8EE37D}";
const std::wstring kPage = L"CLSID\\{991D7AC6-BEB3-44BC-9345-D084087FE08A}";
const std::wstring kTypeLib = L"TypeLib\\{D40D831F-ECA0-454F-A18F-6B668661A6D4}";

int Regsvr32(const std::wstring& options) {
    return RunRegsvr32(OcxPath(), options);
}

std::vector<RegistryEntry> RegisteredEntries() {
    const std::wstring ocx = OcxPath();
    return {
        {kControl, nullptr, L"VGResource Control"},
        {kControl + L"\\InprocServer32", nullptr, ocx},
        {kControl + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {kControl + L"\\ProgID", nullptr, L"VGRESOURCE.VGResourceCtrl.1"},
        {kControl + L"\\Control", nullptr, L""},
        {kControl + L"\\ToolboxBitmap32", nullptr, ocx + L", 1"},
        {kControl + L"\\MiscStatus\\1", nullptr, L"131473"},
        {kControl + L"\\TypeLib", nullptr, L"{D40D831F-ECA0-454F-A18F-6B668661A6D4}"},
        {kControl + L"\\Version", nullptr, L"1.0"},
        {L"VGRESOURCE.VGResourceCtrl.1", nullptr, L"VGResource Control"},
        {L"VGRESOURCE.VGResourceCtrl.1\\CLSID", nullptr, L"{85D959DD-805D-4A04-89A0-0D07AA8EE37D}"},
        {kPage, nullptr, L"VGResource Property Page"},
        {kPage + L"\\InprocServer32", nullptr, ocx},
        {kPage + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {kTypeLib + L"\\1.0", nullptr, L"VGResource ActiveX Control module"},
        {kTypeLib + L"\\1.0\\409\\" + kTypeLibPlatform, nullptr, ocx},
    };
}

void ExpectRegistered() {
    ::ExpectRegistered(RegisteredEntries(), kControl);
}

}  // namespace

TEST(Registration, Regsvr32WritesEveryKeyAndASecondRunChangesNothing) {
    ASSERT_EQ(Regsvr32(L""), 0);
    ExpectRegistered();
    ASSERT_EQ(Regsvr32(L""), 0);
    ExpectRegistered();
}

TEST(Registration, UnregisterRemovesClassesAndTypeLibraryButKeepsCategoryTexts) {
    ASSERT_EQ(Regsvr32(L""), 0);
    ASSERT_EQ(Regsvr32(L"/u "), 0);
    for (const std::wstring& key : {kControl, kPage, kTypeLib, std::wstring(L"VGRESOURCE.VGResourceCtrl.1")})
        EXPECT_FALSE(KeyExists(key)) << std::string(key.begin(), key.end());
    ExpectCategoryTexts();
    // Nothing is left to remove a second time: the type library step fails.
    EXPECT_NE(Regsvr32(L"/u "), 0);
}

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
    EXPECT_EQ(getClassObject(IID_IDispatch, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(CLSID_VGResource, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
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
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&control)), CLASS_E_NOAGGREGATION);
    factory->Release();
    CoUninitialize();
}
