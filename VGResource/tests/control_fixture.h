#pragma once
// The built VGResource.ocx loaded into the test process, registered, and
// its controls created through COM as a host creates them.

#include "VGResource_h.h"

#include "control_test_support.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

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

class ControlFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        module_ = LoadLibraryW(OcxPath().c_str());
        ASSERT_NE(module_, nullptr);
        auto registerServer = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
            reinterpret_cast<void*>(GetProcAddress(module_, "DllRegisterServer")));
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
    }
    void TearDown() override { CoUninitialize(); }

    // A new control, as a host makes one from the registered class.
    IDispatch* NewControl() {
        IDispatch* control = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_VGResource, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(&control)),
                  S_OK);
        return control;
    }

    HMODULE module_ = nullptr;
};
