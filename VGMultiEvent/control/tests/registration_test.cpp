// Registration through Wine's regsvr32, the way an installer or a browser
// registers the control, what it leaves in the registry, and the module's
// version resource.

#include "multievent_fixture.h"

#include "control_registration_checks.h"

#include <vector>

namespace {

const RegisteredControl kMultiEvent = {.module = OcxPath(),
                                       .name = L"VGMultiEvent",
                                       .clsid = L"{0FF55459-6FAA-4931-ADB8-A51CDCF74913}",
                                       .progId = L"VGMULTIEVENT.VGMultiEventCtrl.1",
                                       .pageClsid = L"{C4231C2D-659E-44B3-8174-3AD020E533E9}",
                                       .libid = L"{6CA8B623-3E73-4D9D-840A-50201C24AD56}"};

// A text of the version resource's US English, code page 1252 block, or
// "<missing>".
std::wstring VersionText(const std::vector<char>& block, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length))
        return L"<missing>";
    return static_cast<const wchar_t*>(value);
}

}  // namespace

TEST(MultiEventRegistration, Regsvr32WritesEveryKeyAndASecondRunChangesNothing) {
    ExpectRegsvr32RegistersTwice(kMultiEvent);
}

TEST(MultiEventRegistration, UnregisterRemovesClassesAndTypeLibraryButKeepsCategoryTexts) {
    ExpectRegsvr32Unregisters(kMultiEvent);
}

TEST(MultiEventRegistration, VersionResourceNamesTheModuleAndDoesNotAskForSelfRegistration) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(OcxPath().c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(OcxPath().c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00190000u);  // 25.0
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);

    const std::pair<const wchar_t*, const wchar_t*> texts[] = {
        {L"FileDescription", L"Multi-Event Player"},
        {L"FileVersion", L"1.0.25.0"},
        {L"InternalName", L"VGMultiEvent.ocx"},
        {L"OriginalFilename", L"VGMultiEvent.ocx"},
        {L"ProductName", L"VGMultiEvent"},
        {L"ProductVersion", L"1.0.0.1"},
        // Without it, tools that register what asks for it leave the control alone.
        {L"OLESelfRegister", L"<missing>"},
    };
    for (const auto& [name, value] : texts)
        EXPECT_EQ(VersionText(block, name), value) << name;
}
