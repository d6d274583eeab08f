#pragma once
// The built VGResource.ocx loaded into the test process, registered, and
// its controls created through COM as a host creates them.

#include "VGResource_h.h"

#include "control_module_fixture.h"

#include <filesystem>
#include <string>

// The module's path as Windows sees it.
inline std::wstring OcxPath() {
    return WindowsPath(VGRESOURCE_OCX);
}

inline std::filesystem::path OpenGlMarker() {
    return SettingsFolder() / L"opengl";
}

inline void RemoveMarker() {
    std::error_code ignored;
    std::filesystem::remove_all(OpenGlMarker(), ignored);
}

class ControlFixture : public ControlModuleFixture {
protected:
    ControlFixture() : ControlModuleFixture(OcxPath(), CLSID_VGResource) {}
};
